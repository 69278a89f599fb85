/*
 * Builds the "Editor" page of the options sheet: a drawing group with the point interval and the
 * areas-marks flag, and a background picture group with its use flag, file box, browse button and
 * the resize and centring choices. The constructor copies the document's editor settings into the
 * widgets and keeps the stored file name aside. Edited lays the widgets back over a copy of the
 * original settings. Pending and Apply both go through Edited, so what is compared and what is
 * written are the same values.
 */
#include "app/ui/opt_page_editor.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tracemont {

// Entries are separated by ";;" and the first one is the filter selected when the dialog opens;
// "All files" still lets any name be chosen.
const char* const kPictureFilter =
    "Pictures (*.bmp *.gif *.jpg *.jpeg *.png *.svg);;Bitmaps (*.bmp);;GIF pictures (*.gif);;"
    "JPEG pictures (*.jpg *.jpeg);;PNG pictures (*.png);;SVG drawings (*.svg);;All files (*)";

// The stored name is kept as it was, so an unedited file box gives back exactly the stored text
// rather than its conversion through QString.
COptPageEditor::COptPageEditor(const DocumentData& data, QWidget* parent)
    : OptionsPage(parent), originalFile_(data.editor.pictureFile) {
  const CPlotEdit& editor = data.editor;
  auto* layout = new QVBoxLayout(this);

  auto* drawBox = new QGroupBox(QStringLiteral("Drawing"));
  auto* drawGrid = new QGridLayout(drawBox);
  step_ = new QSpinBox;
  // QSpinBox clamps setValue to this range, so a stored step outside kMinStep..kMaxStep is shown
  // clamped; Edited then writes it back clamped on OK, and Pending reports Redraw.
  step_->setRange(kMinStep, kMaxStep);
  step_->setValue(editor.drawingStep);
  step_->setAlignment(Qt::AlignRight);
  step_->setToolTip(QStringLiteral("The least distance between two points of a new series"));
  auto* defaultButton = new QPushButton(QStringLiteral("Default"));
  // Without this, a focused auto-default button could take Enter in the dialog instead of OK.
  defaultButton->setAutoDefault(false);
  connect(defaultButton, &QPushButton::clicked, this, &COptPageEditor::RestoreDefaultStep);
  areasMarks_ = new QCheckBox(QStringLiteral("Areas marks"));
  areasMarks_->setChecked(editor.areasMarks != 0);
  areasMarks_->setToolTip(QStringLiteral("Draw the marks by which areas and functions are erased and edited"));
  drawGrid->addWidget(new QLabel(QStringLiteral("Interval between points")), 0, 0);
  drawGrid->addWidget(step_, 0, 1);
  drawGrid->addWidget(new QLabel(QStringLiteral("0.1 mm")), 0, 2);
  drawGrid->addWidget(defaultButton, 0, 3);
  drawGrid->addWidget(areasMarks_, 1, 0, 1, 4);
  drawGrid->setColumnStretch(4, 1);
  layout->addWidget(drawBox);

  auto* pictureBox = new QGroupBox(QStringLiteral("Background picture"));
  auto* pictureColumn = new QVBoxLayout(pictureBox);
  use_ = new QCheckBox(QStringLiteral("use"));
  use_->setToolTip(QStringLiteral("Load the picture file and draw it behind the plot"));
  use_->setChecked(editor.pictureShown != 0);
  auto* fileRow = new QHBoxLayout;
  file_ = new QLineEdit(QString::fromStdString(editor.pictureFile));
  auto* browse = new QPushButton(QStringLiteral("..."));
  browse->setAutoDefault(false);
  browse->setToolTip(QStringLiteral("Choose the picture file"));
  // The button is the text's width plus 24 px for its frame, so the file box beside it gets all
  // the stretch.
  browse->setFixedWidth(browse->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
  connect(browse, &QPushButton::clicked, this, &COptPageEditor::BrowsePicture);
  fileRow->addWidget(new QLabel(QStringLiteral("File")));
  fileRow->addWidget(file_, 1);
  fileRow->addWidget(browse);
  stretched_ = new QCheckBox(QStringLiteral("Resize to plot"));
  stretched_->setChecked(editor.pictureStretched != 0);
  centred_ = new QCheckBox(QStringLiteral("On page center"));
  centred_->setChecked(editor.pictureCentred != 0);
  centred_->setToolTip(QStringLiteral("Without resizing, put the picture's centre on the page's centre"));
  pictureColumn->addWidget(use_);
  pictureColumn->addLayout(fileRow);
  pictureColumn->addWidget(stretched_);
  pictureColumn->addWidget(centred_);
  layout->addWidget(pictureBox);
  layout->addStretch();

  // Centring matters only for a picture kept at its natural size.
  centred_->setEnabled(!stretched_->isChecked());
  // The connection's context is centred_, so it ends when that box is destroyed.
  connect(stretched_, &QCheckBox::toggled, centred_, [this](bool on) { centred_->setEnabled(!on); });
}

// A value-initialised CPlotEdit supplies the default, so the default step is defined in one place
// only.
void COptPageEditor::RestoreDefaultStep() { step_->setValue(CPlotEdit{}.drawingStep); }

void COptPageEditor::BrowsePicture() {
  const QString current = file_->text();
  // The dialog opens in the current file's folder; with an empty box, the empty start folder
  // leaves the choice to the dialog.
  const QString start = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
  const QString chosen =
      QFileDialog::getOpenFileName(this, QStringLiteral("Background picture"), start, QString::fromUtf8(kPictureFilter));
  if (chosen.isEmpty()) return;  // cancelled
  file_->setText(chosen);
  // setText clears the modified flag, and Edited reads the box only when it is modified, so
  // without this a browsed file would be dropped on OK.
  file_->setModified(true);
  use_->setChecked(true);  // choosing a picture means showing it
}

// Fields the page does not show pass through from the copy unchanged; e.g. a stored areasMarks of
// 2 with the box still checked stays 2, not 1.
CPlotEdit COptPageEditor::Edited(const CPlotEdit& original) const {
  CPlotEdit editor = original;
  editor.drawingStep = step_->value();
  editor.areasMarks = CheckedFlag(*areasMarks_, original.areasMarks);
  editor.pictureShown = CheckedFlag(*use_, original.pictureShown);
  editor.pictureStretched = CheckedFlag(*stretched_, original.pictureStretched);
  editor.pictureCentred = CheckedFlag(*centred_, original.pictureCentred);
  editor.pictureFile = file_->isModified() ? file_->text().toStdString() : originalFile_;
  return editor;
}

OptionsPage::Impact COptPageEditor::Pending(const DocumentData& data) const {
  // Any difference in the editor settings, whether in drawing or in the picture, needs only a
  // repaint, never new outlines or a page size.
  return Edited(data.editor) == data.editor ? Impact::None : Impact::Redraw;
}

void COptPageEditor::Apply(DocumentData& data) const { data.editor = Edited(data.editor); }

}  // namespace tracemont
