/*
 * Builds the clipboard and drag payload. It carries the document's archive bytes, an SVG at the
 * page's 96-dpi size and a raster image at `dpi`. When the document has a file, its absolute path
 * is added as a URL. Both pictures use the same distribution picture.
 */
#include "platform/plot_clipboard.h"

#include <QByteArray>
#include <QFileInfo>
#include <QUrl>

#include "model/document_file.h"
#include "platform/client/item_protocol.h"
#include "platform/page_output.h"

namespace tracemont {

std::unique_ptr<QMimeData> PlotMimeData(DocumentData& document, const QString& path, int dpi,
                                        DistributionPicture* distribution) {
  auto data = std::make_unique<QMimeData>();
  const std::vector<std::uint8_t> archive = DocumentBytes(document);
  data->setData(QLatin1String(item::kDocumentMime),
                QByteArray(reinterpret_cast<const char*>(archive.data()),
                           static_cast<qsizetype>(archive.size())));
  // QSize() is invalid, so RenderPlotSvg uses the page's own size.
  data->setData(QLatin1String(item::kSvgMime), RenderPlotSvg(document, QSize(), distribution));
  data->setImageData(RenderPageImage(document, dpi, distribution));
  // A relative path would resolve against the receiver's working directory, so the absolute one is
  // given.
  if (!path.isEmpty()) data->setUrls({QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())});
  return data;
}

}  // namespace tracemont
