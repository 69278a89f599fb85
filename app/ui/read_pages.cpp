/*
 * Runs the three-step add-points wizard and the command that opens it. A source is first prepared
 * from a file's first lines and bytes, the clipboard text, a one-row table or a function's
 * samples. Step 1 splits the source into an editable or read-only table and collects points from
 * the chosen columns. Step 2 filters them by range and scales them. Step 3 creates the series in
 * the document. The page ids 0, 1 and 2 follow the order the pages are added, and
 * validateCurrentPage fills collected_ and kept_ before initializePage shows their counts on the
 * next page.
 */
#include "app/ui/read_pages.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "app/ui/plot_bar.h"
#include "app/ui/points_table.h"
#include "base/colours.h"
#include "base/text.h"
#include "model/main_doc.h"
#include "widgets/help_system.h"

namespace tracemont {
namespace {

// The first look at a file read as text: at most this many lines go into the line store and the
// table.
constexpr std::size_t kFirstLookLines = 100;
// The first look at a file read as a table: its first rows, from this many bytes.
constexpr std::size_t kFirstLookBytes = 1 << 18;

// A page whose Next/Finish button follows a flag.
class ReadPage : public QWizardPage {
 public:
  using QWizardPage::QWizardPage;
  // Emitting completeChanged makes the wizard re-ask isComplete, so the Next or Finish button
  // follows the flag at once.
  void SetComplete(bool on) {
    complete_ = on;
    emit completeChanged();
  }
  bool isComplete() const override { return complete_; }

 private:
  // Starts true, so a page that never sets the flag keeps its button enabled.
  bool complete_ = true;
};

QString G(double v) { return QString::fromStdString(FormatG(v)); }
double Value(const QLineEdit* edit) { return AsciiToDouble(edit->text().toStdString()); }

// Splits each line by the text rules into one table row of fields, giving one row per line, with
// empty lines kept as rows.
std::vector<std::vector<std::string>> SplitLines(const std::vector<std::string>& lines) {
  std::vector<std::vector<std::string>> rows;
  rows.reserve(lines.size());
  for (std::string line : lines) {
    std::vector<std::string> fields;
    SplitFields(line, fields);
    rows.push_back(std::move(fields));
  }
  return rows;
}

void Warn(QWidget* parent, const char* text) {
  QMessageBox::warning(parent, QObject::tr("Tracemont"), QString::fromUtf8(text));
}

}  // namespace

// The error is copied back even when lines were read, so the caller can show it and still open the
// wizard. Only a read that yields no lines gives nothing.
std::optional<ReadSource> FileSource(const std::string& path, std::string& error) {
  ReadLinesResult read = ReadTextLines(path, kFirstLookLines);
  error = read.error;
  if (read.lines.empty()) return std::nullopt;
  ReadSource source;
  source.mode = ImportMode::File;
  source.title = path;
  source.path = path;
  source.lines = std::move(read.lines);
  source.linesShown = read.estimatedLines;
  source.wholeFileRead = read.complete;
  std::string startError;
  // The raw start is split only when the user picks the table reading; rawComplete tells
  // CollectPoints whether it must read the whole file again.
  source.raw = ReadFileStart(path, kFirstLookBytes, source.rawComplete, startError);
  source.dialect = DetectCsvDialect(source.raw);
  // The file name alone decides whether the table reading is the first choice offered.
  source.csv = IsCsvFileName(path);
  return source;
}

std::optional<ReadSource> ClipboardSource(const QString& clipboardText) {
  if (clipboardText.isEmpty()) return std::nullopt;
  ReadSource source;
  source.mode = ImportMode::Clipboard;
  source.title = kTitleFromClipboard;
  source.raw = clipboardText.toStdString();
  source.dialect = DetectCsvDialect(source.raw);
  // The clipboard is held whole, so linesShown is an exact count rather than an estimate.
  source.lines = ClipboardLines(source.raw);
  source.linesShown = static_cast<long long>(source.lines.size());
  return source;
}

ReadSource NewTableSource() {
  ReadSource source;
  source.mode = ImportMode::NewTable;
  source.title = kTitleNewData;
  // One row of three zeros gives the typed table its first row and three columns to edit.
  source.lines = {"0.\t0.\t0."};
  source.linesShown = 1;
  return source;
}

std::optional<ReadSource> FunctionSource(const CPlotFunc& function, int pointRadius) {
  ReadSource source;
  source.mode = ImportMode::Function;
  source.title = kTitleFromFunction;
  // The radius passed on is at least 1, even when the view's point radius is 0.
  function.SamplesFor(std::max(1, pointRadius), source.functionPoints);
  if (source.functionPoints.empty()) return std::nullopt;
  // Each sample also becomes a tab-separated text line, so the table shows the curve;
  // CollectPoints still takes functionPoints directly.
  for (const DotValue& p : source.functionPoints)
    source.lines.push_back(StrFormat("%g\t%g\t%g", p.x, p.y, p.z));
  source.linesShown = static_cast<long long>(source.lines.size());
  return source;
}

CReadPages::CReadPages(CMainDoc& doc, ReadSource source, const ReadDefaults& defaults, QWidget* parent)
    : QWizard(parent), doc_(doc), source_(std::move(source)), defaults_(defaults) {
  setWizardStyle(QWizard::ClassicStyle);
  // Page ids follow this order (0 data, 1 scale, 2 line), which validateCurrentPage and
  // initializePage rely on.
  addPage(MakeDataPage());
  addPage(MakeScalePage());
  addPage(MakeLinePage());
  AddDialogHelp(*this, [this] { return 164 + std::max(0, currentId()); });
}

QWizardPage* CReadPages::MakeDataPage() {
  auto* page = new ReadPage(this);
  page->setTitle(tr("Add points series (step 1 of 3)"));
  auto* layout = new QVBoxLayout(page);
  const DocumentData& data = doc_.Data();

  auto* top = new QGridLayout;
  top->addWidget(new QLabel(tr("Take as from line"), page), 0, 0);
  firstLine = new QSpinBox(page);
  firstLine->setToolTip(tr("Input data from tables, as from selected line"));
  top->addWidget(firstLine, 0, 1);
  // Shows how many lines the source holds, estimated for a file not read to its end.
  top->addWidget(new QLabel(QString::number(source_.linesShown), page), 0, 2);
  const QString captions[] = {QString::fromStdString(data.axisX.GetCaption()),
                              QString::fromStdString(data.axisY.GetCaption()), tr("Parameter")};
  // Pointers to the member pointers, so one loop creates and stores the X, Y and Z column spins.
  QSpinBox** spins[] = {&xColumn, &yColumn, &zColumn};
  for (int i = 0; i < 3; ++i) {
    auto* group = new QGroupBox(captions[i], page);
    auto* row = new QHBoxLayout(group);
    row->addWidget(new QLabel(tr("Row"), group));
    *spins[i] = new QSpinBox(group);
    (*spins[i])->setValue(i + 1);
    row->addWidget(*spins[i]);
    top->addWidget(group, 1, i);
    // MarkColumns checks table_ for null, since the table is only created further down.
    connect(*spins[i], &QSpinBox::valueChanged, this, &CReadPages::MarkColumns);
  }
  layout->addLayout(top);

  table_ = new CTableList(3, page);
  layout->addWidget(table_, 1);
  auto* remove = new QPushButton(tr("Remove"), page);
  remove->setToolTip(tr("Delete all table lines selected"));
  connect(remove, &QPushButton::clicked, table_, &CTableList::DeleteSelected);
  // Rows from the clipboard go before the selected row or after the last.
  auto* paste = new QPushButton(tr("Paste"), page);
  paste->setToolTip(tr("Insert the lines of the Clipboard into the table"));
  connect(paste, &QPushButton::clicked, table_, &CTableList::Paste);
  auto* tableButtons = new QHBoxLayout;
  tableButtons->addWidget(remove);
  tableButtons->addWidget(paste);
  tableButtons->addStretch();
  layout->addLayout(tableButtons);

  // How the source is split: by the text rules or as a delimited table.
  auto* split = new QHBoxLayout;
  split->addWidget(new QLabel(tr("Read as"), page));
  readAs = new QComboBox(page);
  readAs->setObjectName("ReadAs");
  readAs->addItem(tr("Text (fields at blanks, tabs, commas, semicolons, bars)"));
  readAs->addItem(tr("CSV table (quoted fields, empty fields kept)"));
  readAs->setToolTip(tr("CSV files are read as tables; any file or clipboard text can be"));
  split->addWidget(readAs);
  split->addWidget(new QLabel(tr("Delimiter"), page));
  delimiter = new QComboBox(page);
  delimiter->setObjectName("Delimiter");
  const std::pair<const char*, char> delimiters[] = {
      {"Comma", ','}, {"Semicolon", ';'}, {"Tab", '\t'}, {"Vertical bar", '|'}};
  // The delimiter character is kept as the item's int data; ChosenDialect turns it back into a
  // char.
  for (const auto& [name, c] : delimiters) delimiter->addItem(tr(name), QVariant(int(c)));
  split->addWidget(delimiter);
  decimalComma = new QCheckBox(tr("Decimal comma"), page);
  decimalComma->setObjectName("DecimalComma");
  split->addWidget(decimalComma);
  split->addStretch();
  // Inserted at index 1, the split row sits between the column grid and the table.
  layout->insertLayout(1, split);
  // Only file and clipboard text have a raw form to read as a table; a typed table and a function
  // stay on the text reading.
  const bool splittable = source_.mode == ImportMode::File || source_.mode == ImportMode::Clipboard;
  readAs->setEnabled(splittable);
  readAs->setCurrentIndex(splittable && source_.csv ? 1 : 0);
  // findData gives -1 when the detected delimiter is none of the four, and max(0, ...) then falls
  // back to Comma.
  delimiter->setCurrentIndex(std::max(0, delimiter->findData(int(source_.dialect.delimiter))));
  decimalComma->setChecked(source_.dialect.decimalComma);
  // Connected only after the initial choices are set, so setting them does not refill the table;
  // the single FillTable call below does it.
  connect(readAs, &QComboBox::currentIndexChanged, this, &CReadPages::FillTable);
  connect(delimiter, &QComboBox::currentIndexChanged, this, &CReadPages::FillTable);
  connect(decimalComma, &QCheckBox::toggled, this, &CReadPages::FillTable);

  // File rows stand for lines that may go past the preview and function rows come from the curve,
  // so neither can be edited, removed or pasted into.
  const bool readOnly = source_.mode == ImportMode::File || source_.mode == ImportMode::Function;
  table_->Model().SetReadOnly(readOnly);
  remove->setEnabled(!readOnly);
  paste->setEnabled(!readOnly);
  FillTable();
  // An empty source leaves Next disabled.
  page->SetComplete(!source_.lines.empty());
  return page;
}

QWizardPage* CReadPages::MakeScalePage() {
  auto* page = new ReadPage(this);
  page->setTitle(tr("Add points series (step 2 of 3)"));
  auto* layout = new QGridLayout(page);
  wasRead = new QLabel(page);
  layout->addWidget(wasRead, 0, 0, 1, 4);
  report = new QLabel(page);
  report->setObjectName("ImportReport");
  report->setWordWrap(true);
  layout->addWidget(report, 7, 0, 1, 4);
  skippedRows = new QPlainTextEdit(page);
  skippedRows->setObjectName("SkippedRows");
  skippedRows->setReadOnly(true);
  skippedRows->setMaximumHeight(110);
  skippedRows->setLineWrapMode(QPlainTextEdit::NoWrap);
  layout->addWidget(skippedRows, 8, 0, 1, 4);
  multiplyX = new QLineEdit("1", page);
  multiplyY = new QLineEdit("1", page);
  layout->addWidget(new QLabel(tr("X Multiply by"), page), 1, 0);
  layout->addWidget(multiplyX, 1, 1);
  layout->addWidget(new QLabel(tr("Y Multiply by"), page), 1, 2);
  layout->addWidget(multiplyY, 1, 3);
  const char* rangeNames[] = {"X range min", "X range max", "Y range min", "Y range max"};
  const char* axisNames[] = {"X axis min", "X axis max", "Y axis min", "Y axis max"};
  const DocumentData& data = doc_.Data();
  // The axis fields start from the current plot: the scale's b and the value the scale gives at
  // the axis length.
  const double axisValues[] = {data.axisX.scale.b, data.axisX.scale.ToValue(data.axisX.Length()),
                               data.axisY.scale.b, data.axisY.scale.ToValue(data.axisY.Length())};
  for (int i = 0; i < 4; ++i) {
    // Range fields start at 0 and are overwritten by CollectPoints with the extent of the points
    // read.
    range[i] = new QLineEdit("0", page);
    axis[i] = new QLineEdit(G(axisValues[i]), page);
    layout->addWidget(new QLabel(tr(rangeNames[i]), page), 2 + i, 0);
    layout->addWidget(range[i], 2 + i, 1);
    layout->addWidget(new QLabel(tr(axisNames[i]), page), 2 + i, 2);
    layout->addWidget(axis[i], 2 + i, 3);
  }
  auto* add = new QGroupBox(tr("Add points:"), page);
  auto* addLayout = new QVBoxLayout(add);
  auto* all = new QRadioButton(tr("All points"), add);
  fromRange = new QRadioButton(tr("From range"), add);
  all->setChecked(true);
  addLayout->addWidget(all);
  addLayout->addWidget(fromRange);
  auto* scales = new QGroupBox(tr("Plot scales:"), page);
  auto* scalesLayout = new QVBoxLayout(scales);
  recalc = new QRadioButton(tr("Recalc"), scales);
  recalc->setToolTip(tr("Recalculate plot scales on X, Y to display all points"));
  auto* assigned = new QRadioButton(tr("Take assigned"), scales);
  assigned->setToolTip(tr("Use current plot scales on X, Y"));
  assigned->setChecked(true);
  scalesLayout->addWidget(recalc);
  scalesLayout->addWidget(assigned);
  layout->addWidget(add, 6, 0, 1, 2);
  layout->addWidget(scales, 6, 2, 1, 2);
  return page;
}

QWizardPage* CReadPages::MakeLinePage() {
  auto* page = new ReadPage(this);
  page->setTitle(tr("Add points series (step 3 of 3)"));
  auto* layout = new QFormLayout(page);
  keptCount = new QLabel(page);
  layout->addRow(tr("In series"), keptCount);
  const char* names[] = {"Axis X min", "Axis X max", "Axis Y min", "Axis Y max"};
  for (int i = 0; i < 4; ++i) {
    finalAxis[i] = new QLineEdit(page);
    layout->addRow(tr(names[i]), finalAxis[i]);
  }
  seriesTitle = new QLineEdit(QString::fromStdString(source_.title), page);
  layout->addRow(tr("Input series title:"), seriesTitle);
  colour = new QComboBox(page);
  for (const int id : ColourCommands()) {
    colour->addItem(QString::fromStdString(ColourNameOfCommand(id)), id);
    // A default not found among the colour commands leaves the first item, which a combo box
    // selects when its first item is added.
    if (id == defaults_.colourCommand) colour->setCurrentIndex(colour->count() - 1);
  }
  layout->addRow(tr("Color"), colour);
  shape = new QComboBox(page);
  const char* shapeNames[] = {"Round", "Cross", "Triangle"};
  const int shapeIds[] = {cmd::kRoundPoints, cmd::kCrossPoints, cmd::kTrianglePoints};
  for (int i = 0; i < 3; ++i) {
    shape->addItem(tr(shapeNames[i]), shapeIds[i]);
    if (shapeIds[i] == defaults_.shapeCommand) shape->setCurrentIndex(i);
  }
  layout->addRow(tr("Marker"), shape);
  radius = new QSpinBox(page);
  radius->setRange(0, 100);
  radius->setValue(defaults_.radius);
  layout->addRow(tr("Radius ( X ), 0.1 mm"), radius);
  aspect = new QLineEdit("1", page);
  layout->addRow(tr("Aspect ratio (Y/X)"), aspect);
  return page;
}

// Index 1 is the CSV item; the null check covers calls made before the data page has built the
// combo.
bool CReadPages::ReadsTable() const { return readAs && readAs->currentIndex() == 1; }

CsvDialect CReadPages::ChosenDialect() const {
  return {static_cast<char>(delimiter->currentData().toInt()), decimalComma->isChecked()};
}

void CReadPages::FillTable() {
  // Signals fired while the data page is still being built arrive before these widgets exist.
  if (!table_ || !readAs) return;
  const bool table = ReadsTable();
  delimiter->setEnabled(table);
  decimalComma->setEnabled(table);
  // The table: rows come from the line store (or the table's first rows),
  // columns from the widest row.
  LineAnalysis analysis;
  if (table) {
    const CsvDialect dialect = ChosenDialect();
    // A file's preview stops at the same line count as its text view; clipboard text is shown
    // whole.
    const std::size_t most = source_.mode == ImportMode::File ? kFirstLookLines : SIZE_MAX;
    CsvPreview preview = PreviewCsv(source_.raw, dialect, most);
    analysis = AnalyseCsvRows(preview.rows, dialect.decimalComma);
    // Red marks what the table will not read: a missing value is no error.
    table_->Model().SetNumberTest([comma = dialect.decimalComma](std::string_view text) {
      double value;
      return ReadCsvNumber(text, comma, value) != CsvValue::kText;
    });
    table_->Model().SetDataColumns(analysis.columns);
    table_->Model().SetRows(std::move(preview.rows));
  } else {
    analysis = AnalyseLines(source_.lines);
    // An empty test clears the marking left by a previous table reading.
    table_->Model().SetNumberTest({});
    table_->Model().SetDataColumns(analysis.columns);
    table_->Model().SetRows(SplitLines(source_.lines));
  }
  // Every refill resets the column choice, since a new split can change the column count.
  for (QSpinBox* spin : {xColumn, yColumn, zColumn}) spin->setRange(1, analysis.columns);
  xColumn->setValue(1);
  yColumn->setValue(2);
  // With two columns Z falls on column 2, the same as Y; with three or more it takes column 3.
  zColumn->setValue(std::min(3, analysis.columns));
  // The upper bound covers both the table's rows and the line store, whichever is longer.
  firstLine->setRange(0, std::max(table_->Model().rowCount(), static_cast<int>(source_.lines.size())));
  firstLine->setValue(analysis.firstDataLine);
  // Called explicitly because the spin values may not change, and then no valueChanged signal
  // redraws the headers for the new columns.
  MarkColumns();
}

void CReadPages::MarkColumns() {
  // Spin signals can arrive while the page is still being built.
  if (!table_ || !xColumn || !yColumn || !zColumn) return;
  // Column 0 takes the '#' mark, and the 1-based spin values index the header directly.
  table_->Model().SetHeaderIcons({{0, HeaderLetterIcon("#", Qt::darkGray)},
                                  {xColumn->value(), HeaderLetterIcon("X", Qt::darkBlue)},
                                  {yColumn->value(), HeaderLetterIcon("Y", Qt::darkGreen)},
                                  {zColumn->value(), HeaderLetterIcon("Z", Qt::darkRed)}});
}

void CReadPages::initializePage(int id) {
  QWizard::initializePage(id);
  // Every page is a ReadPage, made by the three Make functions.
  auto* page = static_cast<ReadPage*>(this->page(id));
  if (id == 1) {
    // collected_ was filled by CollectPoints when step 1 was validated, just before this page
    // opens.
    wasRead->setText(tr("Was read %1 points").arg(collected_.size()));
    ShowReport();
    page->SetComplete(!collected_.empty());
    // Back stays possible: with the button disabled, the user can only go back and choose other
    // columns or lines.
    if (collected_.empty()) Warn(this, kMsgNoDataRead);
  } else if (id == 2) {
    keptCount->setText(tr("%1 points").arg(kept_.size()));
    page->SetComplete(!kept_.empty());
    if (kept_.empty()) Warn(this, kMsgNoDataRead);
  }
}

// Returning false keeps the wizard on the current page.
bool CReadPages::validateCurrentPage() {
  switch (currentId()) {
    case 0: return CollectPoints();
    case 1: FilterPoints(); return true;
    case 2: return Finish();
    default: return true;
  }
}

bool CReadPages::CollectPoints() {
  // The same first line and columns apply to whichever reader is used below.
  const ColumnChoice choice{firstLine->value(), xColumn->value(), yColumn->value(), zColumn->value()};
  // Cleared first so a failed or cancelled read leaves no counts from an earlier attempt.
  report_ = {};
  if (source_.mode == ImportMode::Function) {
    collected_ = source_.functionPoints;
    // A curve's samples are taken whole: every point counts as both read and kept.
    report_.read = report_.kept = static_cast<long long>(collected_.size());
  } else if (ReadsTable()) {
    const CsvDialect dialect = ChosenDialect();
    // Only a file is read-only in the table reading; clipboard rows come from the model, so the
    // user's edits count.
    if (table_->Model().ReadOnly()) {
      // Every row of the file, however many.
      QApplication::setOverrideCursor(Qt::WaitCursor);
      std::string error;
      // The raw start is reused when it already holds the whole file; otherwise the file is read
      // once more.
      const std::string whole = source_.rawComplete ? source_.raw : ReadWholeFile(source_.path, error);
      collected_ = error.empty() ? CollectCsvPoints(whole, dialect, choice, &report_) : std::vector<DotValue>{};
      QApplication::restoreOverrideCursor();
      if (!error.empty()) {
        QMessageBox::critical(this, QString::fromStdString(source_.path), QString::fromStdString(error));
        return false;
      }
    } else {
      // The model's rows, as the user may have edited, removed or pasted them.
      collected_ = CollectCsvPointsFromRows(table_->Model().Rows(), dialect.decimalComma, choice, &report_);
    }
  } else if (table_->Model().ReadOnly()) {
    // A file whose lines all fit in the line store is read from there; a longer one is read again
    // from the disk.
    if (source_.mode == ImportMode::File && !source_.wholeFileRead) {
      // Every line of the file, however many, with progress on long files;
      // the lines are not kept, only the points they give.
      QProgressDialog progress(tr("Reading %1").arg(QString::fromStdString(source_.path)),
                               tr("Cancel"), 0, 100, this);
      progress.setWindowModality(Qt::WindowModal);
      progress.setMinimumDuration(300);
      std::string error;
      std::vector<DotValue> points = CollectPointsFromFile(
          source_.path, choice, error, &report_, [&](long long read, long long estimated) {
            // The maximum never falls below the count read, so an estimate of 1000 with 1500 lines
            // read gives a maximum and value of 1500; both are capped to fit an int.
            progress.setMaximum(
                static_cast<int>(std::min<long long>(std::max(estimated, read), 2000000000)));
            progress.setValue(static_cast<int>(std::min<long long>(read, 2000000000)));
            // The callback hands back whether to go on; it turns false once Cancel is pressed.
            return !progress.wasCanceled();
          });
      if (!error.empty())
        QMessageBox::critical(this, QString::fromStdString(source_.path),
                              QString::fromStdString(error));
      if (!error.empty() || progress.wasCanceled()) {
        report_ = {};
        return false;  // stay on the page, nothing dropped
      }
      collected_ = std::move(points);
    } else {
      collected_ = tracemont::CollectPoints(source_.lines, choice, &report_);
    }
  } else {
    collected_ = CollectPointsFromRows(table_->Model().Rows(), choice, &report_);
  }
  // With no points the range fields keep their earlier text.
  if (const auto r = RangeOf(collected_)) {
    range[0]->setText(G(r->xMin));
    range[1]->setText(G(r->xMax));
    range[2]->setText(G(r->yMin));
    range[3]->setText(G(r->yMax));
  }
  return true;
}

void CReadPages::ShowReport() {
  report->setText(QString::fromStdString(DescribeReport(report_)));
  QStringList lines;
  for (const SkippedRow& row : report_.examples)
    lines << QString::fromStdString(DescribeSkipped(row, report_.rows));
  // With 12 rows skipped and 5 examples listed, the last line reads "... and 7 more".
  if (report_.Skipped() > static_cast<long long>(report_.examples.size()))
    lines << tr("... and %1 more").arg(report_.Skipped() - static_cast<long long>(report_.examples.size()));
  skippedRows->setPlainText(lines.join('\n'));
  // The box is hidden when nothing was skipped.
  skippedRows->setVisible(!lines.isEmpty());
}

void CReadPages::FilterPoints() {
  // Multipliers are clamped before use; the range filter, when chosen, is read from the fields as
  // the user left them.
  const double kx = ClampMultiplier(Value(multiplyX));
  const double ky = ClampMultiplier(Value(multiplyY));
  std::optional<ValueRange> filter;
  if (fromRange->isChecked())
    filter = ValueRange{Value(range[0]), Value(range[1]), Value(range[2]), Value(range[3])};
  kept_ = FilterAndScale(collected_, filter, kx, ky);
  // "Recalc" proposes the range fields as they stand (the values as read,
  // before the multipliers); the fields of step 3 can still be edited.
  for (int i = 0; i < 4; ++i)
    finalAxis[i]->setText(recalc->isChecked() ? range[i]->text() : axis[i]->text());
}

bool CReadPages::Finish() {
  ImportSeriesSettings settings;
  settings.title = seriesTitle->text().toStdString();
  settings.colourCommand = colour->currentData().toInt();
  settings.shapeCommand = shape->currentData().toInt();
  settings.radius = radius->value();
  settings.aspect = Value(aspect);
  settings.axes = {Value(finalAxis[0]), Value(finalAxis[1]), Value(finalAxis[2]), Value(finalAxis[3])};
  // Always returns true so the wizard closes; RunReadPages checks the outcome for a series.
  outcome_ = CreateImportedSeries(doc_, kept_, settings);
  return true;
}

bool RunReadPages(CMainDoc& doc, ReadSource source, const ReadDefaults& defaults, QWidget* parent,
                  ReadDefaults* chosen) {
  CReadPages sheet(doc, std::move(source), defaults, parent);
  // Cancelling, or finishing without a series made, changes nothing in the document.
  if (sheet.exec() != QDialog::Accepted || !sheet.Outcome().series) return false;
  if (chosen)
    *chosen = {sheet.colour->currentData().toInt(), sheet.shape->currentData().toInt(), sheet.radius->value()};
  // A change of scales needs the fuller announcement.
  if (sheet.Outcome().scalesChanged)
    doc.ChangedWithOutlines();
  else
    doc.Changed();
  return true;
}

}  // namespace tracemont

namespace tracemont {

bool RunImportCommand(CMainDoc& doc, ImportMode mode, const QString& documentPath,
                      const ReadDefaults& defaults, QWidget* parent, ReadDefaults* chosen) {
  std::optional<ReadSource> source;
  switch (mode) {
    case ImportMode::File: {
      // The open dialog starts from a file name proposed from the document's path.
      const QString proposed =
          QString::fromStdString(ProposedImportFileName(documentPath.toStdString()));
      const QString path = QFileDialog::getOpenFileName(
          parent, QObject::tr("Open"), proposed, QObject::tr("Text Files (*.txt);;CSV Files (*.csv)"));
      // An empty path means the dialog was cancelled.
      if (path.isEmpty()) return false;
      std::string error;
      source = FileSource(QFileInfo(path).absoluteFilePath().toStdString(), error);
      // Shown even when lines were read; the wizard still opens if FileSource returned a source.
      if (!error.empty())
        QMessageBox::critical(parent, QFileInfo(path).fileName(), QString::fromStdString(error));
      break;
    }
    case ImportMode::Clipboard: {
      QClipboard* clipboard = QGuiApplication::clipboard();
      // A wait cursor while the clipboard text is fetched, which can take time for large content.
      QApplication::setOverrideCursor(Qt::WaitCursor);
      const QString text = clipboard ? clipboard->text() : QString();
      QApplication::restoreOverrideCursor();
      if (text.isEmpty()) {
        QMessageBox::warning(parent, QObject::tr("Tracemont"), QString::fromUtf8(kMsgClipboardError));
        return false;
      }
      source = ClipboardSource(text);
      break;
    }
    case ImportMode::NewTable: source = NewTableSource(); break;
    case ImportMode::Function: return false;  // started from the function's own command
  }
  // No source: an unreadable or empty file, or no text to read.
  if (!source) return false;
  return RunReadPages(doc, std::move(*source), defaults, parent, chosen);
}

}  // namespace tracemont
