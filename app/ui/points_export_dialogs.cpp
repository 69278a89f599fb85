/*
 * Builds the two export dialogs, plus the functions that open them or copy points. ExportControls
 * creates the option widgets both dialogs share and, through ReadInto, copies their state into
 * either options type; each dialog's Options() then adds its own controls. The text dialog
 * rebuilds its preview from the document data whenever a shared checkbox or one of its radio
 * buttons is clicked. Both dialogs write on OK through AddButtons, which runs Write and then
 * closes the dialog whatever the result. SavePointsAs picks the dialog from the chosen file's
 * extension, and CopyPointsText builds clipboard text without showing any dialog.
 */
#include "app/ui/points_export_dialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <functional>

#include "app/ui/plot_bar.h"
#include "base/colours.h"
#include "model/main_doc.h"
#include "widgets/help_system.h"

namespace tracemont {
namespace {

// Lists every colour command under its name, with the command id as item data so ReadInto can read
// it back through currentData. The item whose id equals `colour` becomes current; when none
// matches, the first item added stays current.
QComboBox* MakeColourBox(int colour, QWidget* parent) {
  auto* box = new QComboBox(parent);
  for (const int id : ColourCommands()) {
    box->addItem(QString::fromStdString(ColourNameOfCommand(id)), id);
    if (id == colour) box->setCurrentIndex(box->count() - 1);
  }
  return box;
}

// The text passes through QObject::tr, so the English literals given by the callers are the
// translation keys.
QCheckBox* Check(const char* text, bool on, QWidget* parent) {
  auto* box = new QCheckBox(QObject::tr(text), parent);
  box->setChecked(on);
  return box;
}

// OK writes the file and closes the dialog, also after a write error, which
// is shown with the file's path as caption and no owner.
void AddButtons(QDialog& dialog, QVBoxLayout& layout, int dialogId, std::function<ExportResult()> write,
                std::function<QString()> path) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  AddDialogHelp(*buttons, dialogId);
  // The lambda holds the dialog by reference and the two functions by value. The dialog is the
  // connection's context, so the connection is dropped when the dialog is destroyed.
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, write, path] {
    const ExportResult result = write();
    if (!result.ok) QMessageBox::critical(nullptr, path(), QString::fromStdString(result.message));
    // Accepting even after a failed write makes exec() return Accepted, so SavePointsAs reports
    // true in that case too.
    dialog.accept();
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout.addWidget(buttons);
}

}  // namespace

// Each checkbox starts from the matching field of `defaults`, which is a default-constructed
// options object in both dialogs. The notes line starts from the document's comment, and the
// colour box starts on the view's current colour command. Because this template is defined in this
// file, it is instantiated only for the option types used here.
template <class Options>
ExportControls::ExportControls(const Options& defaults, const CMainDoc& doc, int colourCommand, QWidget* parent)
    : header(Check("Plot header", defaults.plotHeader, parent)),
      notes(Check("Notes", defaults.notes, parent)),
      axisTitle(Check("Axis title", defaults.axisTitle, parent)),
      units(Check("Units", defaults.units, parent)),
      selected(Check("Selected only", defaults.filter.selectedOnly, parent)),
      coloured(Check("Colored only", defaults.filter.colouredOnly, parent)),
      z(Check("Z Parameter", defaults.zParameter, parent)),
      notesText(new QLineEdit(QString::fromStdString(doc.Data().comment), parent)),
      colour(MakeColourBox(colourCommand, parent)) {
  notesText->setCursorPosition(0);  // a long comment shows from its start
}

// This order is the layout order in both dialogs, which keeps notesText directly under the Notes
// checkbox.
std::vector<QWidget*> ExportControls::Widgets() const {
  return {header, notes, notesText, axisTitle, units, selected, coloured, colour, z};
}

template <class Options>
void ExportControls::ReadInto(Options& o) const {
  o.plotHeader = header->isChecked();
  o.notes = notes->isChecked();
  o.notesText = notesText->text().toStdString();
  o.axisTitle = axisTitle->isChecked();
  o.units = units->isChecked();
  o.zParameter = z->isChecked();
  // The filter's fields are taken in order: selected-only, coloured-only, then the current entry's
  // colour command. toInt gives 0 if the box has no current item.
  o.filter = {selected->isChecked(), coloured->isChecked(), colour->currentData().toInt()};
}

// Lays out the path field, the shared options on the left, the divider and sort groups on the
// right, the preview below, and then OK and Cancel.
CPointsTextDialog::CPointsTextDialog(const CMainDoc& doc, int colour, const QString& path, QWidget* parent)
    : QDialog(parent), doc_(doc), path_(new QLineEdit(path, this)), common_(PointsTextOptions{}, doc, colour, this) {
  setWindowTitle(tr("Save the points to text file"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(path_);

  auto* options = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  for (QWidget* w : common_.Widgets()) left->addWidget(w);
  options->addLayout(left);

  auto* right = new QVBoxLayout;
  auto* dividerBox = new QGroupBox(tr("Divider:"), this);
  auto* dividerLayout = new QVBoxLayout(dividerBox);
  // A radio button's index is its option value: Options() stores the checked index as the divider
  // and casts it to PointSort. The order of these names must therefore follow those values.
  const char* dividerNames[] = {"Space", "Tabulator", "Comma"};
  for (int i = 0; i < 3; ++i) {
    dividers_[i] = new QRadioButton(tr(dividerNames[i]), dividerBox);
    dividerLayout->addWidget(dividers_[i]);
  }
  // Radio buttons sharing a group box are auto-exclusive, so after this each group always has
  // exactly one checked button, and Options() always sets both fields.
  dividers_[1]->setChecked(true);
  auto* sortBox = new QGroupBox(tr("Sort:"), this);
  auto* sortLayout = new QVBoxLayout(sortBox);
  const char* sortNames[] = {"by X", "by Y", "None"};
  for (int i = 0; i < 3; ++i) {
    sorts_[i] = new QRadioButton(tr(sortNames[i]), sortBox);
    sortLayout->addWidget(sorts_[i]);
  }
  sorts_[2]->setChecked(true);
  right->addWidget(dividerBox);
  right->addWidget(sortBox);
  options->addLayout(right);
  layout->addLayout(options);

  layout->addWidget(new QLabel(tr("File preview:"), this));
  preview_ = new QPlainTextEdit(this);
  preview_->setReadOnly(true);
  preview_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Stretch factor 1 gives the preview all the extra height when the dialog grows.
  layout->addWidget(preview_, 1);

  AddButtons(*this, *layout, 144, [this] { return Write(); }, [this] { return Path(); });

  // The connection is to clicked rather than toggled. A radio change then fires once, on the
  // button that was pressed, and the setChecked calls above trigger no rebuild.
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
           common_.header, common_.notes, common_.axisTitle, common_.units, common_.selected, common_.coloured,
           common_.z, dividers_[0], dividers_[1], dividers_[2], sorts_[0], sorts_[1], sorts_[2]})
    connect(b, &QAbstractButton::clicked, this, &CPointsTextDialog::RebuildPreview);
  // A colour change rebuilds the preview only while Colored only is checked; otherwise the next
  // rebuild picks up the colour anyway.
  connect(common_.colour, &QComboBox::currentIndexChanged, this, [this] {
    if (common_.coloured->isChecked()) RebuildPreview();
  });
  // Built once here, after every widget that Options() reads exists.
  RebuildPreview();
  resize(520, 520);
}

PointsTextOptions CPointsTextDialog::Options() const {
  PointsTextOptions o;
  common_.ReadInto(o);
  // Scans both radio groups in one loop, with index i standing for divider i and sort i.
  for (int i = 0; i < 3; ++i) {
    if (dividers_[i]->isChecked()) o.divider = i;
    if (sorts_[i]->isChecked()) o.sort = static_cast<PointSort>(i);
  }
  return o;
}

QString CPointsTextDialog::Path() const { return path_->text(); }
QString CPointsTextDialog::PreviewText() const { return preview_->toPlainText(); }

// The preview and the file come from the same BuildPointsText call and the same options, differing
// only in the mode. The build runs on the GUI thread, hence the wait cursor.
void CPointsTextDialog::RebuildPreview() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  preview_->setPlainText(
      QString::fromStdString(BuildPointsText(doc_.Data(), Options(), PointsTextMode::Preview)));
  QApplication::restoreOverrideCursor();
}

ExportResult CPointsTextDialog::Write() const {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::string text = BuildPointsText(doc_.Data(), Options(), PointsTextMode::File);
  // The cursor is restored before writing, so it covers only building the text.
  QApplication::restoreOverrideCursor();
  return WriteExportFile(Path().toStdString(), text);
}

// This dialog has no preview, so its options are read only when Write runs. The three object
// checkboxes start unchecked whatever the options' defaults are.
CPointsXmlDialog::CPointsXmlDialog(const CMainDoc& doc, int colour, const QString& path, QWidget* parent)
    : QDialog(parent), doc_(doc), path_(new QLineEdit(path, this)), common_(PointsXmlOptions{}, doc, colour, this) {
  setWindowTitle(tr("Save the points to XML file"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(path_);
  for (QWidget* w : common_.Widgets()) layout->addWidget(w);
  combine_ = Check("Combine all series", false, this);
  layout->addWidget(combine_);
  auto* objects = new QGroupBox(tr("Objects:"), this);
  auto* objectsLayout = new QVBoxLayout(objects);
  functions_ = Check("Functions", false, objects);
  areas_ = Check("Areas", false, objects);
  commentary_ = Check("Commentary", false, objects);
  for (QWidget* w : std::initializer_list<QWidget*>{functions_, areas_, commentary_}) objectsLayout->addWidget(w);
  layout->addWidget(objects);
  AddButtons(*this, *layout, 145, [this] { return Write(); }, [this] { return Path(); });
}

PointsXmlOptions CPointsXmlDialog::Options() const {
  PointsXmlOptions o;
  common_.ReadInto(o);
  o.combineSeries = combine_->isChecked();
  o.functions = functions_->isChecked();
  o.areas = areas_->isChecked();
  o.commentary = commentary_->isChecked();
  return o;
}

QString CPointsXmlDialog::Path() const { return path_->text(); }

ExportResult CPointsXmlDialog::Write() const {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The whole XML is built and encoded to bytes before WriteExportFile is called with the path.
  const std::string bytes = EncodeXmlCp1251(BuildPointsXml(doc_.Data(), Options()));
  QApplication::restoreOverrideCursor();
  return WriteExportFile(Path().toStdString(), bytes);
}

bool SavePointsAs(const CMainDoc& doc, const QString& documentPath, int colour, QWidget* parent) {
  const QString proposed = QString::fromStdString(ProposedPointsFileName(documentPath.toStdString()));
  const QString path = QFileDialog::getSaveFileName(parent, QObject::tr("Save Points As"), proposed,
                                                    QObject::tr("Text Files (*.txt);;XML Files (*.xml)"));
  // An empty path means the file dialog was cancelled, and no export dialog opens.
  if (path.isEmpty()) return false;
  // The default extension, as the dialog would add it to a bare name.
  const QString full = QFileInfo(QFileInfo(path).suffix().isEmpty() ? path + ".txt" : path).absoluteFilePath();
  // The kind follows the full path's extension, so a bare "points" chosen above becomes
  // "points.txt" and opens the text dialog. PointsFileKind::None returns false without opening a
  // dialog.
  switch (PointsFileKindOf(full.toStdString())) {
    case PointsFileKind::Text: {
      CPointsTextDialog dialog(doc, colour, full, parent);
      return dialog.exec() == QDialog::Accepted;
    }
    case PointsFileKind::Xml: {
      CPointsXmlDialog dialog(doc, colour, full, parent);
      return dialog.exec() == QDialog::Accepted;
    }
    case PointsFileKind::None: return false;
  }
  // Reached only if the kind holds a value outside the three cases.
  return false;
}

int CopyPointsText(const CMainDoc& doc, int colour, const std::vector<DotValue>* points,
                   bool selectedOnly, bool colouredOnly) {
  int count = 0;
  const std::string text =
      PointsClipboardText(doc.Data(), points, PointFilter{selectedOnly, colouredOnly, colour}, count);
  // The count is checked before the clipboard is fetched, so an empty result returns 0 even when
  // there is no clipboard.
  if (count == 0) return 0;
  QClipboard* clipboard = QGuiApplication::clipboard();
  // Same code as CTableList::CopySelected uses for this case.
  if (!clipboard) return -4;
  clipboard->setText(QString::fromStdString(text));
  return count;
}

}  // namespace tracemont
