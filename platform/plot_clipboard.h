// The plot on the clipboard and in drag and drop: the document's archive
// (what a container embeds), its picture as SVG and PNG, and its file as a
// link when it has one.
#pragma once

#include <QMimeData>
#include <QString>
#include <memory>

namespace tracemont {

class DistributionPicture;
struct DocumentData;

// `path` is the document's file (empty for none); `dpi` the resolution of
// the PNG picture; `distribution` as for the page output (page_output.h).
std::unique_ptr<QMimeData> PlotMimeData(DocumentData& document, const QString& path, int dpi,
                                        DistributionPicture* distribution = nullptr);

}  // namespace tracemont
