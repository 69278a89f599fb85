/*
 * Implements the table model that holds the points as rows of cell texts, and the view that edits
 * them. The model stores only the data columns: column 0 is produced from the row index in data().
 * Cell colours come from two checks, the number test and then the ranges, evaluated each time a
 * cell is painted; this is why every check setter ends by repainting. CTableList owns the model by
 * value and installs a delegate whose key filter asks EditorTarget where a key leads and EditCell
 * to go there, adding rows past the end. Copy and paste go through the clipboard text helpers, and
 * deletion first asks the replaceable confirm function.
 */
#include "app/ui/points_table.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <algorithm>

#include "acquire/points_import.h"
#include "base/text.h"

namespace tracemont {

// At least one data column is kept, so 0 or a negative count becomes 1.
CPointsTableModel::CPointsTableModel(int dataColumns, QObject* parent)
    : QAbstractTableModel(parent), dataColumns_(std::max(1, dataColumns)) {}

// A model reset is used because every row may change. Each row is then padded with empty strings
// or cut to exactly dataColumns_ cells, which Cell relies on when it indexes column - 1.
void CPointsTableModel::SetRows(std::vector<std::vector<std::string>> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  for (auto& r : rows_) r.resize(static_cast<std::size_t>(dataColumns_));
  endResetModel();
}

// Resizing every row keeps each one at exactly dataColumns_ cells; cells of dropped columns are
// lost, and new cells are empty.
void CPointsTableModel::SetDataColumns(int count) {
  beginResetModel();
  dataColumns_ = std::max(1, count);
  for (auto& r : rows_) r.resize(static_cast<std::size_t>(dataColumns_));
  endResetModel();
}

void CPointsTableModel::InsertRow(int row, const std::vector<std::string>& fields) {
  // Out-of-range positions go to the ends: -3 inserts at the top, and rowCount() + 5 appends.
  row = std::clamp(row, 0, rowCount());
  beginInsertRows({}, row, row);
  // Copies at most dataColumns_ fields, and the resize pads the rest. With 2 columns,
  // {"1","2","3"} becomes {"1","2"}, and {"1"} becomes {"1",""}.
  std::vector<std::string> cells(fields.begin(),
                                 fields.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                      fields.size(), static_cast<std::size_t>(dataColumns_))));
  cells.resize(static_cast<std::size_t>(dataColumns_));
  rows_.insert(rows_.begin() + row, std::move(cells));
  endInsertRows();
  // The numbers below the new row moved by one.
  if (row + 1 < rowCount()) emit dataChanged(index(row + 1, 0), index(rowCount() - 1, 0));
}

// Returns a copy; an invalid row gives an empty vector with no padding. Rows already hold
// dataColumns_ cells, so "0." is added only when minFields is larger: with 2 columns and minFields
// 3, one "0." is appended. Empty cells are not replaced.
std::vector<std::string> CPointsTableModel::RowFields(int row, std::size_t minFields) const {
  if (row < 0 || row >= rowCount()) return {};
  std::vector<std::string> fields = rows_[static_cast<std::size_t>(row)];
  while (fields.size() < minFields) fields.emplace_back("0.");
  return fields;
}

// Sorting, dropping duplicates, then erasing from the highest index down keeps each remaining
// index valid: {3, 1, 3} erases row 3 and then row 1. Indices outside the table are skipped.
void CPointsTableModel::RemoveRowList(std::vector<int> rows) {
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  beginResetModel();
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    if (*it >= 0 && *it < static_cast<int>(rows_.size())) rows_.erase(rows_.begin() + *it);
  if (rows_.empty()) rows_.emplace_back(static_cast<std::size_t>(dataColumns_));
  endResetModel();
}

void CPointsTableModel::SetCheckNumbers(bool on) {
  checkNumbers_ = on;
  RepaintCells();
}

void CPointsTableModel::SetCheckRanges(bool on) {
  checkRanges_ = on;
  RepaintCells();
}

void CPointsTableModel::SetRanges(std::vector<ColumnRange> ranges) {
  ranges_ = std::move(ranges);
  RepaintCells();
}

// Icons are served by headerData, so the header change signal over all columns is what makes the
// view redraw them.
void CPointsTableModel::SetHeaderIcons(std::vector<std::pair<int, QIcon>> icons) {
  icons_ = std::move(icons);
  emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

// Marks the whole table, the number column included, as changed so the view asks again for
// BackgroundRole. With no rows there is no valid index, so nothing is emitted.
void CPointsTableModel::RepaintCells() {
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// Maps a model column to a stored cell, with column 1 at index 0. Column 0 and anything outside
// the table give null, which every caller treats as "no cell".
const std::string* CPointsTableModel::Cell(int row, int column) const {
  if (row < 0 || row >= rowCount() || column < 1 || column > dataColumns_) return nullptr;
  return &rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column - 1)];
}

void CPointsTableModel::SetNumberTest(std::function<bool(std::string_view)> test) {
  numberTest_ = std::move(test);
  RepaintCells();
}

bool CPointsTableModel::IsNumberError(int row, int column) const {
  const std::string* cell = Cell(row, column);
  if (!checkNumbers_ || !cell || cell->empty()) return false;
  // Empty cells never count as errors. A test set through SetNumberTest replaces IsNumberText
  // entirely.
  return numberTest_ ? !numberTest_(*cell) : !IsNumberText(*cell);
}

bool CPointsTableModel::IsOutOfRange(int row, int column) const {
  const std::string* cell = Cell(row, column);
  if (!checkRanges_ || !cell || cell->empty()) return false;
  // A column may have several ranges, and falling outside any one of them marks the cell. A value
  // equal to low or high is inside. The text is converted only when a range names this column.
  for (const ColumnRange& r : ranges_) {
    if (r.column != column) continue;
    const double v = AsciiToDouble(*cell);
    if (v < r.low || v > r.high) return true;
  }
  return false;
}

int CPointsTableModel::rowCount(const QModelIndex& parent) const {
  // The table is flat: a valid parent has no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CPointsTableModel::columnCount(const QModelIndex& parent) const {
  // One more than the data columns, to make room for the row-number column 0.
  return parent.isValid() ? 0 : dataColumns_ + 1;
}

QVariant CPointsTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int row = index.row();
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
      // EditRole returns the number too, but flags() keeps column 0 from being edited. Row 0 shows
      // "1".
      if (column == 0) return QString::number(row + 1);
      const std::string* cell = Cell(row, column);
      return cell ? QString::fromStdString(*cell) : QString();
    }
    case Qt::BackgroundRole:
      // Red wins over yellow; a cell that fails the number test is not checked against the ranges.
      if (IsNumberError(row, column)) return QColor(255, 0, 0);
      if (IsOutOfRange(row, column)) return QColor(255, 255, 0);
      return {};
    case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
    default: return {};
  }
}

bool CPointsTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // Refuses column 0, cells outside the table, and every edit while read-only. The text is cut to
  // kMaxCellLength characters, so a value set by code keeps the same limit as typing.
  if (role != Qt::EditRole || readOnly_ || !Cell(index.row(), index.column())) return false;
  rows_[static_cast<std::size_t>(index.row())][static_cast<std::size_t>(index.column() - 1)] =
      value.toString().left(kMaxCellLength).toStdString();
  emit dataChanged(index, index);
  return true;
}

Qt::ItemFlags CPointsTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Column 0 is selectable but never editable; read-only drops editing from every column.
  if (!readOnly_ && index.column() >= 1) f |= Qt::ItemIsEditable;
  return f;
}

QVariant CPointsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return QAbstractTableModel::headerData(section, orientation, role);
  if (role == Qt::DisplayRole)
    return section == 0 || !headerNumbers_ ? QString() : QString::number(section);
  if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
  if (role == Qt::DecorationRole)
    for (const auto& [column, icon] : icons_)
      if (column == section) return icon;
  return {};
}

// --- CTableList -------------------------------------------------------------------

namespace {

// The cell editor: at most 18 characters, and the keys that leave a cell
// carry the edit on to the next one instead of being lost in the text.
class CellDelegate final : public QStyledItemDelegate {
 public:
  // The delegate is parented to the table, which therefore deletes it.
  explicit CellDelegate(CTableList& table) : QStyledItemDelegate(&table), table_(table) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    // The length limit applies only when the default editor is a QLineEdit; any other editor is
    // returned unchanged.
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor))
      line->setMaxLength(CPointsTableModel::kMaxCellLength);
    return editor;
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    auto* line = qobject_cast<QLineEdit*>(object);
    // Only key presses in a line editor are examined. Everything else, and any key EditorTarget
    // does not map, goes to the default filter, which keeps Qt's own handling of Enter and Escape.
    if (!line || event->type() != QEvent::KeyPress)
      return QStyledItemDelegate::eventFilter(object, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const QModelIndex from = table_.currentIndex();
    // Left leaves only at the very start of the text and Right only at its end, and neither leaves
    // while text is selected. So in "12.5" with the caret after "1", Right stays in the cell.
    const bool atStart = line->cursorPosition() == 0 && !line->hasSelectedText();
    const bool atEnd = line->cursorPosition() == line->text().size() && !line->hasSelectedText();
    const auto target = table_.EditorTarget(from, key->key(), key->modifiers(), atStart, atEnd);
    if (!target) return QStyledItemDelegate::eventFilter(object, event);
    auto* self = const_cast<CellDelegate*>(this);
    // The text is committed before the editor closes, so the model holds the edit before the next
    // cell opens. NoHint leaves the choice of the next cell to EditCell instead of the view.
    emit self->commitData(line);
    emit self->closeEditor(line, QAbstractItemDelegate::NoHint);
    table_.EditCell(target->row, target->column);
    // Consuming the key keeps the view from moving the current cell a second time.
    return true;
  }

 private:
  CTableList& table_;
};

}  // namespace

CTableList::CTableList(int dataColumns, QWidget* parent)
    : QTableView(parent), model_(dataColumns, this) {
  setModel(&model_);
  setItemDelegate(new CellDelegate(*this));
  setShowGrid(true);
  // Whole rows are selected, which SelectedRows needs because selectedRows() lists only rows whose
  // every column is selected.
  setSelectionBehavior(QAbstractItemView::SelectRows);
  // AnyKeyPressed lets typing a character start an edit of the current cell, with that character
  // as its new text.
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  // Columns can be dragged into a new order; EditorTarget follows the display order through
  // ColumnsInDisplayOrder.
  horizontalHeader()->setSectionsMovable(true);
  verticalHeader()->hide();
  // The default confirm is a modal question whose default button is Cancel.
  confirm_ = [this](const QString& text) {
    return QMessageBox::question(this, tr("Tracemont"), text, QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Cancel) == QMessageBox::Ok;
  };
}

std::vector<int> CTableList::SelectedRows() const {
  std::vector<int> rows;
  if (!selectionModel()) return rows;
  for (const QModelIndex& i : selectionModel()->selectedRows()) rows.push_back(i.row());
  // Sorted because selectedRows() follows the selection order; PasteText takes the front as the
  // smallest row.
  std::sort(rows.begin(), rows.end());
  return rows;
}

int CTableList::DeleteSelected() {
  const std::vector<int> rows = SelectedRows();
  // Nothing is removed, and 0 is returned, when the table is read-only, when there is no confirm
  // function, or when the answer is Cancel.
  if (rows.empty() || model_.ReadOnly()) return 0;
  const QString text = QString::fromStdString(StrFormat(kMsgRemoveRowsFormat, static_cast<int>(rows.size())));
  if (!confirm_ || !confirm_(text)) return 0;
  model_.RemoveRowList(rows);
  return static_cast<int>(rows.size());
}

int CTableList::CopySelected(int firstColumn) {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return 0;
  std::vector<std::vector<std::string>> cells;
  for (const int r : rows) {
    // Each row vector mirrors the model columns, with the 1-based number first, so index k is
    // model column k, the start index passed below. Negative values of firstColumn count as 0.
    std::vector<std::string> row = {std::to_string(r + 1)};
    for (const std::string& c : model_.RowFields(r)) row.push_back(c);
    cells.push_back(std::move(row));
  }
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return -4;
  clipboard->setText(QString::fromStdString(
      RowsToClipboardText(cells, static_cast<std::size_t>(std::max(0, firstColumn)))));
  return 1;
}

int CTableList::Paste() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  // Without a clipboard this returns 0, the same as an empty paste.
  if (!clipboard) return 0;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const int pasted = PasteText(clipboard->text());
  QApplication::restoreOverrideCursor();
  return pasted;
}

int CTableList::PasteText(const QString& text) {
  if (model_.ReadOnly()) return 0;
  const std::vector<int> selected = SelectedRows();
  // Each line goes in below the one before, so the block keeps its order. With row 2 selected,
  // three lines become rows 2, 3 and 4, and the old row 2 moves to 5. Each line gives one row even
  // if it has no fields, because InsertRow pads it.
  int at = selected.empty() ? model_.rowCount() : selected.front();
  int pasted = 0;
  for (std::string line : ClipboardLines(text.toStdString())) {
    std::vector<std::string> fields;
    SplitFields(line, fields);
    model_.InsertRow(at++, fields);
    ++pasted;
  }
  return pasted;
}

std::vector<int> CTableList::ColumnsInDisplayOrder() const {
  std::vector<int> columns;
  const QHeaderView* header = horizontalHeader();
  // Walks the visual positions, maps each one to its logical column, and drops column 0 wherever
  // it was moved. Without a header, the model order is used.
  for (int visual = 0; visual < model_.columnCount(); ++visual) {
    const int logical = header ? header->logicalIndex(visual) : visual;
    if (logical >= 1) columns.push_back(logical);
  }
  return columns;
}

int CTableList::RowsPerPage() const {
  // Uses the first row's height, or the default section size when there are no rows, and keeps one
  // row of overlap. A 210-pixel viewport with 21-pixel rows gives 9; the result is always at least
  // 1.
  const int height =
      std::max(1, rowHeight(0) > 0 ? rowHeight(0) : verticalHeader()->defaultSectionSize());
  return std::max(1, viewport()->height() / height - 1);
}

std::optional<CTableList::Cell> CTableList::EditorTarget(const QModelIndex& from, int key,
                                                         Qt::KeyboardModifiers modifiers,
                                                         bool atTextStart, bool atTextEnd) const {
  if (!from.isValid()) return std::nullopt;
  const std::vector<int> columns = ColumnsInDisplayOrder();
  if (columns.empty()) return std::nullopt;
  const auto at = std::find(columns.begin(), columns.end(), from.column());
  // A column not in the list, such as column 0, counts as the first data column.
  const int position = at == columns.end() ? 0 : static_cast<int>(at - columns.begin());
  const int last = static_cast<int>(columns.size()) - 1;
  const int rows = model_.rowCount();
  int row = from.row();
  int place = position;
  const bool control = (modifiers & Qt::ControlModifier) != 0;
  const bool back =
      key == Qt::Key_Backtab || (key == Qt::Key_Tab && (modifiers & Qt::ShiftModifier));
  // Shift+Tab, Backtab, and Left at the text start step back one column, wrapping to the last
  // column of the row above. In the first cell of row 0 the target stays put. With Ctrl, Left
  // stays with the line editor.
  if (back || (key == Qt::Key_Left && atTextStart && !control)) {
    if (place > 0) {
      --place;
    } else if (row > 0) {
      --row;
      place = last;
    }
  } else if (key == Qt::Key_Tab || (key == Qt::Key_Right && atTextEnd && !control)) {
    if (place < last) {
      ++place;
    } else {
      ++row;  // past the last row: the move adds one
      place = 0;
    }
  } else if (key == Qt::Key_Up) {
    row = std::max(0, row - 1);
  } else if (key == Qt::Key_Down) {
    // Down is not clamped, so Down from the last row also adds a row.
    ++row;
  } else if (key == Qt::Key_PageUp) {
    row = std::max(0, row - RowsPerPage());
  } else if (key == Qt::Key_PageDown) {
    // Page Down stops at the last row and never adds one. From row 5 of 8 rows, with 9 rows per
    // page, it lands on row 7.
    row = std::min(std::max(rows - 1, 0), row + RowsPerPage());
  } else if (key == Qt::Key_Home && control) {
    row = 0;
  } else if (key == Qt::Key_End && control) {
    row = std::max(rows - 1, 0);
  } else {
    return std::nullopt;
  }
  // Vertical moves keep the current column.
  return Cell{row, columns[static_cast<std::size_t>(place)]};
}

void CTableList::EditCell(int row, int column) {
  if (row < 0 || column < 1 || column > model_.DataColumns()) return;
  // A read-only table clamps the row to the last one instead of adding rows, and only moves the
  // current cell. Otherwise, empty rows are appended one at a time until the row exists.
  if (model_.ReadOnly()) row = std::min(row, model_.rowCount() - 1);
  while (row >= model_.rowCount()) model_.InsertRow(model_.rowCount(), {});
  const QModelIndex index = model_.index(row, column);
  setCurrentIndex(index);
  scrollTo(index);
  if (!model_.ReadOnly()) edit(index);
}

void CTableList::keyPressEvent(QKeyEvent* event) {
  // Return, Enter and F2 open the editor only when nothing is being edited and a cell is current.
  const bool editable = !model_.ReadOnly() && state() != EditingState && currentIndex().isValid();
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
       event->key() == Qt::Key_F2) &&
      editable) {
    edit(currentIndex());
    return;
  }
  // Copy and paste are handled before QTableView sees the key. Copy takes whole selected rows
  // starting from the first data column.
  if (event->matches(QKeySequence::Copy)) {
    CopySelected(1);
    return;
  }
  if (event->matches(QKeySequence::Paste)) {
    Paste();
    return;
  }
  // Any other key that types (a digit) starts editing with itself as the
  // cell's new text: the edit trigger AnyKeyPressed.
  QTableView::keyPressEvent(event);
}

// Draws the letter bold at 12 pixels, centred on a transparent 16x16 pixmap, so only the letter
// shows in the header.
QIcon HeaderLetterIcon(const QString& letter, const QColor& colour) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(colour);
  QFont f = p.font();
  f.setBold(true);
  f.setPixelSize(12);
  p.setFont(f);
  p.drawText(pixmap.rect(), Qt::AlignCenter, letter);
  return QIcon(pixmap);
}

}  // namespace tracemont
