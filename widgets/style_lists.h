// The lists a dialog offers for the look of a new object: the six point
// colours by name and the three marker shapes, each entry carrying its
// command id as item data.
#pragma once

class QComboBox;
class QWidget;

namespace tracemont {

// The six colour commands, in file-index order, shown by their names.
QComboBox* NewColourCommandList(QWidget* parent);
// "Round", "Cross", "Triangle" with their shape commands.
QComboBox* NewShapeCommandList(QWidget* parent);
// Selects the entry whose data is `command`; false (selection unchanged)
// when there is none.
bool SelectCommand(QComboBox* list, int command);

}  // namespace tracemont
