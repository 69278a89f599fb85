/*
 * Moves Vesk items through the clipboard and drag and drop as MIME data. ItemMimeData packs one
 * item several ways: Vesk's own one-item file format, plus the Tracemont document bytes, the
 * picture and a link URL when the item has them. HoldsItem checks cheaply whether data offers any
 * form the reader accepts. ItemFromMime rebuilds a record, trying Vesk's own format first, then
 * Tracemont document bytes, then a local document file. ContainerFiles picks out dropped .vsk
 * files.
 */
#include "vesk/item_transfer.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QUrl>

#include "platform/client/item_protocol.h"
#include "vesk/rect_item.h"

namespace vesk {
namespace {

namespace item = tracemont::item;

// A .tmr file larger than this is not a plot.
constexpr qint64 kLargestPlotFile = qint64(256) << 20;

// Keeps only URLs that point to local files whose suffix matches, ignoring case; the order of the
// URLs is kept, and ItemFromMime uses the first.
QStringList LocalFiles(const QMimeData& data, const QString& suffix) {
  QStringList files;
  for (const QUrl& url : data.urls()) {
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    if (QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) == 0) files << path;
  }
  return files;
}

// The picture as a bitmap for those who take only that.
QImage Raster(const QByteArray& svg, QSize size) {
  // Yields a null image when the SVG does not parse or the size is empty. The white fill matters
  // because Format_RGB32 has no alpha, so undrawn areas would otherwise hold whatever the image
  // started with.
  QSvgRenderer renderer(svg);
  if (!renderer.isValid() || size.isEmpty()) return {};
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  renderer.render(&painter);
  return image;
}

}  // namespace

// Vesk's own format is always written, as a one-record file, so a paste into Vesk keeps every
// field of the item.
std::unique_ptr<QMimeData> ItemMimeData(const CRectItem& itemToCopy) {
  auto data = std::make_unique<QMimeData>();
  const ItemRecord& record = itemToCopy.Record();
  data->setData(QLatin1String(kItemFormat), WriteVsk({record}));
  const ClientItem& c = record.client;
  // The document bytes are offered only for a Tracemont item that has data, so a blank item never
  // puts empty plot bytes on the clipboard.
  if (itemToCopy.IsTracemont() && !c.data.isEmpty())
    data->setData(QLatin1String(item::kDocumentMime), c.data);
  if (!c.picture.isEmpty()) {
    data->setData(QLatin1String(item::kSvgMime), c.picture);
    // The bitmap is drawn at the record's stored picture size; when that size is empty, only the
    // SVG form is set.
    const QImage image = Raster(c.picture, record.rect.pictureSize);
    if (!image.isNull()) data->setImageData(image);
  }
  if (itemToCopy.IsLinked()) data->setUrls({QUrl::fromLocalFile(c.linkPath)});
  return data;
}

// A null pointer is treated as holding nothing. Any single one of the three forms is enough.
bool HoldsItem(const QMimeData* data) {
  if (data == nullptr) return false;
  return data->hasFormat(QLatin1String(kItemFormat)) ||
         data->hasFormat(QLatin1String(item::kDocumentMime)) ||
         !LocalFiles(*data, QLatin1String(item::kDocumentSuffix)).isEmpty();
}

std::optional<ItemRecord> ItemFromMime(const QMimeData& data, bool link, QString* error) {
  // The error text is written only when the caller passed a place for it; in every case a failure
  // yields an empty optional.
  const auto fail = [error](const QString& why) -> std::optional<ItemRecord> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (data.hasFormat(QLatin1String(kItemFormat))) {
    const VskReadResult read = ReadVsk(data.data(QLatin1String(kItemFormat)));
    // A readable block with other than exactly one item is reported as an unexpected format, while
    // a read failure passes on the reader's own message.
    if (!read.ok || read.items.size() != 1)
      return fail(read.ok ? QString::fromLatin1(kMsgUnexpectedFormat) : read.message);
    ItemRecord record = read.items.front();
    // The position is reset to the default from RectFields, so the pasted item does not land
    // exactly on top of the one it was copied from.
    record.rect.position = RectFields().position;
    return record;
  }
  ItemRecord record;
  record.client.progId = QLatin1String(kTracemontClass);
  const QStringList files = LocalFiles(data, QLatin1String(item::kDocumentSuffix));
  // Plot bytes win unless Link was asked for and a file was also offered; in that case the file
  // path below is used, because bytes alone cannot be linked.
  if (data.hasFormat(QLatin1String(item::kDocumentMime)) && !(link && !files.isEmpty())) {
    record.client.data = data.data(QLatin1String(item::kDocumentMime));
    record.client.picture = data.data(QLatin1String(item::kSvgMime));
    if (record.client.data.isEmpty())
      return fail(QStringLiteral("the plot on the clipboard is empty"));
    return record;
  }
  // With neither Vesk's format, plot bytes nor a document file, nothing can be made.
  if (files.isEmpty()) return fail(QStringLiteral("no object Vesk can hold"));
  // Only the first matching file is used, and it is made absolute so a later link or read does not
  // depend on the working directory.
  const QString path = QFileInfo(files.first()).absoluteFilePath();
  // A linked item stores just the path; the file is not opened, so a link to an unreadable file
  // still succeeds here.
  if (link) {
    record.client.kind = ItemKind::Linked;
    record.client.linkPath = path;
    return record;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
  // The size is checked before readAll, so a huge file is refused without reading it into memory;
  // the limit is 256 MiB.
  if (file.size() > kLargestPlotFile)
    return fail(QStringLiteral("%1 is too large for a plot").arg(path));
  record.client.data = file.readAll();
  return record;
}

QStringList ContainerFiles(const QMimeData& data) {
  return LocalFiles(data, QStringLiteral("vsk"));
}

}  // namespace vesk
