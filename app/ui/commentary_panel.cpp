/*
 * Builds the modeless commentary editor and keeps the document's current CPlotText in step with
 * its controls. Load makes a commentary current and fills the controls under the feedback guard,
 * so the change handlers ignore that filling. Every later control change goes through LiveChange,
 * which takes at most one undo checkpoint per load via BeginChange, writes the controls back with
 * Apply, marks the document modified and repaints. Input and DrawItNow also write the typed text,
 * and DrawItNow starts path drawing on the canvas. Repaints cover the union of rectangles
 * collected by Gather, so both the old and the new extent of a changed commentary are invalidated.
 */
#include "app/ui/commentary_panel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

#include "acquire/canvas.h"
#include "model/main_doc.h"
#include "widgets/colour_button.h"

namespace tracemont {

// All controls are created and connected before initialised_ is set on the last line, and
// LiveChange returns early until then.
CCommentaryPanel::CCommentaryPanel(CMainDoc& document, CCanvas& canvas, std::function<void(const Rect&)> repaint,
                                   QWidget* parent)
    : QDialog(parent), doc_(document), canvas_(canvas), repaint_(std::move(repaint)) {
  setWindowTitle(tr("Commentary"));
  setModal(false);
  text_ = new QPlainTextEdit(this);
  text_->setMinimumHeight(80);
  size_ = new QSpinBox(this);
  // Size is in tenths of a millimetre, as its unit label says, so 0..100 allows up to 10 mm.
  size_->setRange(0, 100);
  angle_ = new QSpinBox(this);
  angle_->setRange(0, 360);
  textColour_ = new ColourButton(tr("Color"), this);
  backColour_ = new ColourButton(tr("Background"), this);
  background_ = new QCheckBox(tr("Bg"), this);
  shadow_ = new QCheckBox(tr("Shadow"), this);
  drawText_ = new QCheckBox(tr("Draw text"), this);
  visible_ = new QCheckBox(tr("Visible"), this);

  auto* indent = new QGroupBox(tr("Indent:"), this);
  auto* indentLayout = new QGridLayout(indent);
  auto* group = new QButtonGroup(this);
  // Upper left, upper right, centre, lower right, lower left, placed as they lie.
  const std::array<QPoint, 5> cells{QPoint(0, 0), QPoint(0, 2), QPoint(1, 1), QPoint(2, 2), QPoint(2, 0)};
  // The button id is the position index that Apply passes to SetPosition and that FillControls
  // checks. Each cell is (row, column); for example QPoint(0, 2) puts button 1 in row 0, column 2,
  // the upper right corner.
  for (int i = 0; i < 5; ++i) {
    positions_[static_cast<std::size_t>(i)] = new QRadioButton(indent);
    group->addButton(positions_[static_cast<std::size_t>(i)], i);
    indentLayout->addWidget(positions_[static_cast<std::size_t>(i)], cells[static_cast<std::size_t>(i)].x(),
                            cells[static_cast<std::size_t>(i)].y());
  }

  auto* values = new QGridLayout;
  values->addWidget(new QLabel(tr("Size"), this), 0, 0);
  values->addWidget(size_, 0, 1);
  values->addWidget(new QLabel(tr("0.1 mm"), this), 0, 2);
  values->addWidget(new QLabel(tr("Orientation"), this), 1, 0);
  values->addWidget(angle_, 1, 1);
  values->addWidget(new QLabel(tr("grad"), this), 1, 2);
  values->addWidget(new QLabel(tr("Color"), this), 2, 0);
  values->addWidget(textColour_, 2, 1);
  values->addWidget(background_, 3, 0);
  values->addWidget(backColour_, 3, 1);
  values->addWidget(shadow_, 4, 0);
  values->addWidget(visible_, 4, 1);
  values->addWidget(drawText_, 5, 0);

  auto* middle = new QHBoxLayout;
  middle->addLayout(values);
  middle->addWidget(indent);

  auto* buttons = new QHBoxLayout;
  // Auto-default is turned off so that none of these buttons becomes the dialog's default button
  // for Enter.
  const auto button = [&](const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  QPushButton* input = button(tr("Input"));
  QPushButton* remove = button(tr("Remove"));
  QPushButton* font = button(tr("Font"));
  drawNow_ = button(tr("Draw it now"));
  QPushButton* close = button(tr("Close"));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addLayout(middle);
  layout->addLayout(buttons);

  // Every live control shares this handler, so any of them writes all controls back to the
  // commentary.
  const auto live = [this] { LiveChange(); };
  connect(size_, &QSpinBox::valueChanged, this, live);
  connect(angle_, &QSpinBox::valueChanged, this, live);
  connect(visible_, &QCheckBox::clicked, this, live);
  connect(background_, &QCheckBox::clicked, this, live);
  connect(shadow_, &QCheckBox::clicked, this, live);
  connect(textColour_, &ColourButton::ColourPicked, this, live);
  connect(backColour_, &ColourButton::ColourPicked, this, live);
  // Orientation can only be edited while button 2, the centre cell, is checked. This matches
  // FillControls and the font escapement in ChooseFont.
  connect(group, &QButtonGroup::idClicked, this, [this](int) {
    angle_->setEnabled(positions_[2]->isChecked());
    LiveChange();
  });
  // Apply never writes drawText, so it is set here. Clearing changed_ first makes BeginChange take
  // a fresh checkpoint before the mode flips. The "Draw it now" button follows the box even when
  // no commentary is current.
  connect(drawText_, &QCheckBox::clicked, this, [this](bool on) {
    CPlotText* text = Current();
    drawNow_->setEnabled(on);
    if (!text) return;
    changed_ = false;
    BeginChange();
    text->drawText = on ? 1 : 0;
    LiveChange();
  });
  connect(input, &QPushButton::clicked, this, [this] { Input(); });
  connect(remove, &QPushButton::clicked, this, [this] { Remove(); });
  connect(font, &QPushButton::clicked, this, [this] { ChooseFont(); });
  connect(drawNow_, &QPushButton::clicked, this, [this] { DrawItNow(); });
  connect(close, &QPushButton::clicked, this, [this] { ClosePanel(); });
  initialised_ = true;
}

CPlotText* CCommentaryPanel::Current() const { return doc_.CurrentCommentary(); }

// The guard lasts until the function returns, so every setter below is ignored by LiveChange. CRLF
// line breaks are shown as plain newlines; SetText converts them back.
void CCommentaryPanel::FillControls(const CPlotText& commentary) {
  const auto filling = feedback_.Filling();
  QString text = QString::fromStdString(commentary.text);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text_->setPlainText(text);
  visible_->setChecked(commentary.visible != 0);
  size_->setValue(commentary.textSize);
  angle_->setValue(commentary.angle);
  textColour_->SetColour(commentary.textColour);
  backColour_->SetColour(commentary.backgroundColour);
  // An out-of-range stored position is clamped. For example, 7 checks button 4 and -1 checks
  // button 0.
  const int position = std::clamp(static_cast<int>(commentary.position), 0, 4);
  positions_[static_cast<std::size_t>(position)]->setChecked(true);
  angle_->setEnabled(position == CPlotText::kCentred);
  background_->setChecked(commentary.background != 0);
  shadow_->setChecked(commentary.shadow != 0);
  // The draw-text box is checked only for the exact value 1; any other nonzero value shows as
  // unchecked.
  drawText_->setChecked(commentary.drawText == 1);
  drawNow_->setEnabled(commentary.drawText == 1);
}

// Clearing changed_ makes the first live change after this load take its own undo snapshot.
void CCommentaryPanel::Load(CPlotText& commentary, QPoint screen) {
  doc_.SetCurrentCommentary(&commentary);
  if (commentary.text.empty()) commentary.SetText("TEST");
  FillControls(commentary);
  changed_ = false;
  // Seeding redraw_ with the current bounds means Redraw repaints the commentary, including any
  // "TEST" text just set.
  redraw_ = commentary.Bounds();
  Redraw();
  // The panel is placed only on its first showing, so later loads leave it where the user moved
  // it.
  if (!placed_) {
    adjustSize();
    QRect frame(screen - QPoint(width() / 2, height() / 2), size());
    // Centred on the pointer, but whole on its screen.
    if (const QScreen* s = QGuiApplication::screenAt(screen)) {
      const QRect room = s->availableGeometry();
      // The max keeps clamp's lower bound at or below its upper bound when the frame is wider than
      // the screen. Example: room 0..1919 and a 400-wide frame at left 1700 gives an upper bound
      // of 1519, so the frame moves to 1519.
      frame.moveLeft(std::clamp(frame.left(), room.left(), std::max(room.left(), room.right() - frame.width())));
      frame.moveTop(std::clamp(frame.top(), room.top(), std::max(room.top(), room.bottom() - frame.height())));
    }
    move(frame.topLeft());
    placed_ = true;
  }
  show();
  raise();
  activateWindow();
  text_->setFocus();
  // Typing replaces the placeholder text at once.
  text_->selectAll();
}

// SetPosition is called only for a checked button, so the stored position stays unchanged if none
// is checked. FinishEdit runs after every field has been written.
void CCommentaryPanel::Apply(CPlotText& text) {
  text.visible = visible_->isChecked() ? 1 : 0;
  text.SetTextSize(size_->value());
  text.SetAngle(angle_->value());
  text.textColour = textColour_->GetColour();
  text.backgroundColour = backColour_->GetColour();
  for (int i = 0; i < 5; ++i)
    if (positions_[static_cast<std::size_t>(i)]->isChecked()) text.SetPosition(i);
  text.background = background_->isChecked() ? 1 : 0;
  text.shadow = shadow_->isChecked() ? 1 : 0;
  text.FinishEdit();
}

// The bounds are widened by two character widths and two character heights before they join the
// pending repaint area.
void CCommentaryPanel::Gather(const CPlotText& text) {
  const CharMetrics m = text.Metrics();
  const Rect r = text.Bounds().Inflated(2 * m.width, 2 * m.height);
  redraw_ = redraw_ ? redraw_->United(r) : r;
}

// After repainting, redraw_ restarts from the current bounds. This way the next redraw also clears
// the area the commentary covers now, even if it shrinks or moves.
void CCommentaryPanel::Redraw() {
  if (CPlotText* text = Current()) Gather(*text);
  canvas_.EndPathDrawing();
  if (redraw_ && repaint_) repaint_(*redraw_);
  redraw_.reset();
  if (CPlotText* text = Current()) redraw_ = text->Bounds();
}

void CCommentaryPanel::BeginChange() {
  if (changed_) return;
  doc_.Checkpoint();
  changed_ = true;
}

// Nothing is written while the controls are being filled, during construction, without a current
// commentary, or while the commentary's text is empty.
void CCommentaryPanel::LiveChange() {
  CPlotText* text = Current();
  if (feedback_.Active() || !initialised_ || !text || text->text.empty()) return;
  BeginChange();
  Apply(*text);
  doc_.SetModified(true);
  Redraw();
}

// The text is first normalised to "\n", then every break becomes "\r\n". For example, "a\r\nb"
// becomes "a\nb" and then "a\r\nb" again, so existing CRLFs are not doubled. Gathering before and
// after covers both the old and the new extent.
void CCommentaryPanel::SetText(CPlotText& text) {
  QString typed = text_->toPlainText();
  typed.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  typed.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  Gather(text);
  text.SetText(typed.toStdString());
  Gather(text);
}

void CCommentaryPanel::Input() {
  CPlotText* text = Current();
  if (!text) return;
  // An empty text box makes "Input" act as "Remove".
  if (text_->toPlainText().isEmpty()) {
    Remove();
    return;
  }
  // The snapshot comes first so that undo takes the typed text back.
  doc_.Checkpoint();
  // Setting changed_ stops BeginChange from adding a second snapshot for live changes that follow.
  changed_ = true;
  Apply(*text);
  SetText(*text);
  doc_.SetModified(true);
  Redraw();
}

void CCommentaryPanel::Remove() {
  CPlotText* text = Current();
  canvas_.EndPathDrawing();
  hide();
  if (!text) return;
  // The area is gathered before removal, while the commentary still exists to give its bounds.
  Gather(*text);
  // RemoveObject and Changed run only while the commentary's visible flag is set.
  if (text->visible) {
    doc_.RemoveObject(text);
    doc_.Changed();
  }
  if (redraw_ && repaint_) repaint_(*redraw_);
  redraw_.reset();
}

void CCommentaryPanel::DrawItNow() {
  CPlotText* text = Current();
  if (!text) return;
  // As "Input" without its snapshot: the path drawn next is the undo step
  // (the canvas takes it with the first path point).
  Apply(*text);
  SetText(*text);
  doc_.SetModified(true);
  Redraw();
  // Path drawing starts only for a commentary with text. A rectangle returned by StartPathDrawing
  // is repainted.
  if (!text->text.empty())
    if (const auto old = canvas_.StartPathDrawing(); old && repaint_) repaint_(*old);
  // The cursor shows whether the canvas is now drawing a path.
  setCursor(canvas_.PathDrawing() ? QCursor(Qt::CrossCursor) : QCursor(Qt::ArrowCursor));
}

void CCommentaryPanel::ClosePanel() {
  canvas_.EndPathDrawing();
  setCursor(QCursor(Qt::ArrowCursor));
  hide();
}

void CCommentaryPanel::ChooseFont() {
  CPlotText* text = Current();
  if (!text) return;
  QFont current(QString::fromStdString(text->font.face));
  // Qt and the stored font share the 100..900 weight scale.
  current.setWeight(static_cast<QFont::Weight>(std::clamp(text->font.weight, 100, 900)));
  current.setItalic(text->font.italic != 0);
  current.setUnderline(text->font.underline != 0);
  // The font dialog with a colour choice beside it: the text's colour is
  // chosen with its font, as the commentary draws them together.
  QDialog dialog(this);
  dialog.setObjectName("CommentaryFont");
  dialog.setWindowTitle(tr("Font"));
  auto* fonts = new QFontDialog(current, &dialog);
  fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
  fonts->setWindowFlags(Qt::Widget);
  auto* colour = new ColourButton(tr("Color"), &dialog);
  colour->setObjectName("FontColour");
  colour->SetColour(text->textColour);
  auto* colourRow = new QHBoxLayout;
  colourRow->addWidget(new QLabel(tr("Color"), &dialog));
  colourRow->addWidget(colour);
  colourRow->addStretch();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(fonts);
  layout->addLayout(colourRow);
  layout->addWidget(buttons);
  // Cancel leaves both the commentary and the controls untouched.
  if (dialog.exec() != QDialog::Accepted) return;
  const QFont chosen = fonts->currentFont();
  // The snapshot is taken before any font field changes, so undo restores the old font.
  BeginChange();
  // The colour chosen beside the font goes into the panel's colour button, and LiveChange at the
  // end writes it to the commentary through Apply.
  textColour_->SetColour(colour->GetColour());
  FontDescription& f = text->font;
  f.face = chosen.family().toStdString();
  f.weight = chosen.weight();
  f.italic = chosen.italic() ? 1 : 0;
  f.underline = chosen.underline() ? 1 : 0;
  f.height = TenthMmToPlot(text->textSize);
  f.width = 0;
  // Escapement and orientation are ten times the angle (for example, 45 gives 450) only for the
  // centre position; every other position uses 0.
  f.escapement = f.orientation = text->position == CPlotText::kCentred ? text->angle * 10 : 0;
  f.strikeOut = 0;
  f.charSet = 204;
  f.outPrecision = 0;
  f.clipPrecision = 16;
  f.quality = 2;
  f.pitchAndFamily = 18;
  // The text is laid out with the new font before LiveChange applies the controls and repaints.
  text->Layout();
  LiveChange();
}

}  // namespace tracemont
