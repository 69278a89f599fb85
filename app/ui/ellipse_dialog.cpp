/*
 * Draws a small illustration of a confidence ellipse and builds the modal dialog that asks for the
 * ellipse's line colour, its width, and whether to show its axis and centre lines. Ask runs the
 * dialog and returns the chosen style, or nothing on Cancel.
 */
#include "app/ui/ellipse_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "widgets/colour_button.h"
#include "widgets/help_system.h"

namespace tracemont {

// The origin moves to the centre and the drawing turns by -30 degrees. The semi-axes are 0.42 and
// 0.22 of the size, so a size of 96 gives about 40.3 and 21.1. The dotted axes, the outline and
// five dots of radius 2 are drawn in that turned frame.
QPixmap EllipsePicture(int size) {
  QPixmap picture(size, size);
  picture.fill(Qt::white);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(size / 2.0, size / 2.0);
  p.rotate(-30);
  const double a = size * 0.42;
  const double b = size * 0.22;
  p.setPen(QPen(QColor(150, 150, 150), 1, Qt::DotLine));
  p.drawLine(QPointF(-a, 0), QPointF(a, 0));
  p.drawLine(QPointF(0, -b), QPointF(0, b));
  p.setPen(QPen(QColor(0, 0, 128), 2));
  p.drawEllipse(QPointF(0, 0), a, b);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 0, 0));
  for (const QPointF c : {QPointF(-a * 0.5, 2), QPointF(a * 0.3, -3), QPointF(a * 0.6, 4), QPointF(-a * 0.1, -5),
                          QPointF(a * 0.05, 6)})
    p.drawEllipse(c, 2, 2);
  return picture;
}

CEllipseDialog::CEllipseDialog(int colourCommand, QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Confidence ellipse"));
  auto* picture = new QLabel;
  picture->setPixmap(EllipsePicture(96));
  auto* group = new QGroupBox(tr("Show parameters:"));
  auto* form = new QFormLayout(group);
  colour_ = new ColourButton(tr("Line color"));
  colour_->SetColour(EllipseStartColour(colourCommand));
  width_ = new QSpinBox;
  // Width is in tenths of a millimetre, so the default of 10 is 1 mm.
  width_->setRange(0, 100);
  width_->setValue(10);
  axis_ = new QCheckBox(tr("Show axis of ellipse"));
  centre_ = new QCheckBox(tr("Show centerlines"));
  form->addRow(tr("Line color"), colour_);
  form->addRow(tr("Width, 0.1 mm"), width_);
  form->addRow(axis_);
  form->addRow(centre_);

  auto* buttons = new QDialogButtonBox;
  // "Build" takes the accept role and is the default button, so Enter accepts the dialog.
  buttons->addButton(tr("Build"), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(QDialogButtonBox::Cancel);
  AddDialogHelp(*buttons, kDialogId);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* row = new QHBoxLayout;
  row->addWidget(picture, 0, Qt::AlignTop);
  row->addWidget(group, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(buttons);
}

EllipseStyle CEllipseDialog::Style() const {
  return {colour_->GetColour(), width_->value(), axis_->isChecked(), centre_->isChecked()};
}

// The dialog runs modally on the stack, and its style is read after acceptance, before the dialog
// is destroyed.
std::optional<EllipseStyle> CEllipseDialog::Ask(const EllipseRequest& request, QWidget* parent) {
  CEllipseDialog dialog(request.colourCommand, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Style();
}

}  // namespace tracemont
