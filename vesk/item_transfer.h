// Items on the clipboard and in drag and drop. Vesk's own format "Vesk Item
// Data" carries a whole item (vsk_file.h with one item); a Tracemont plot
// also goes as the plot's archive, its SVG picture and a PNG, so that
// Tracemont's formats are understood both ways, and a linked plot as its
// file. What Vesk takes: its own format, a Tracemont plot's archive, and
// .tmr files (embedded, or linked when asked).
#pragma once

#include <QMimeData>
#include <QString>
#include <memory>
#include <optional>

#include "vesk/vsk_file.h"

namespace vesk {

class CRectItem;

inline constexpr char kItemFormat[] = "Vesk Item Data";

std::unique_ptr<QMimeData> ItemMimeData(const CRectItem& item);

// Whether the data hold something Vesk can make an item of.
bool HoldsItem(const QMimeData* data);

// The item the data describe, at the default position; `link` asks for a
// link to a file rather than a copy of it. Nothing, with the reason in
// `error`, when the data hold none or cannot be read.
std::optional<ItemRecord> ItemFromMime(const QMimeData& data, bool link, QString* error);

// The .vsk documents among the data's files (dropped to be opened).
QStringList ContainerFiles(const QMimeData& data);

}  // namespace vesk
