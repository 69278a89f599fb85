/*
 * Builds the table dialog for selected colour points: one grid line per colour in kRowColours
 * order, plus a Sum line, all filled from a CorrelationTable computed from the document's colour
 * points. Checking or unchecking a colour changes only which colours feed the Sum row. The
 * interfacing list recomputes the table for a new interval count and refreshes every row. The
 * filling_ flag keeps ShowAll's own setChecked calls from feeding back into the table.
 * "Ellipse..." asks for a style and builds the ellipse in the document.
 */
#include "app/ui/correl_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/ellipse_dialog.h"
#include "base/colours.h"
#include "base/string_ids.h"
#include "base/text.h"
#include "model/main_doc.h"
#include "widgets/help_system.h"

namespace tracemont {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The swatch is a 14 by 14 pixel square filled with the line colour of the colour index's command.
QLabel* Swatch(int colourIndex) {
  QPixmap swatch(14, 14);
  const Colour c = LineColourOfCommand(ColourCommandOfIndex(colourIndex));
  swatch.fill(QColor(RedOf(c), GreenOf(c), BlueOf(c)));
  auto* label = new QLabel;
  label->setPixmap(swatch);
  return label;
}

QLineEdit* ReadOnly() {
  auto* edit = new QLineEdit;
  edit->setReadOnly(true);
  edit->setAlignment(Qt::AlignRight);
  edit->setMinimumWidth(72);
  return edit;
}

}  // namespace

CCorrelDialog::CCorrelDialog(CMainDoc& doc, std::function<int()> currentColour, QWidget* parent)
    : QDialog(parent), doc_(doc), currentColour_(std::move(currentColour)), askStyle_(&CEllipseDialog::Ask) {
  setWindowTitle(tr("Points (X,Y) correlation in selected area"));
  auto* grid = new QGridLayout;
  const char* const captions[] = {"Number", "X mean", "Y mean", "Correlation", "Interfacing"};
  // The captions sit in columns 2..6, because column 0 holds the swatch and column 1 the check
  // box.
  for (int column = 0; column < 5; ++column) {
    auto* caption = new QLabel(tr(captions[column]));
    caption->setAlignment(Qt::AlignCenter);
    grid->addWidget(caption, 0, column + 2);
  }
  int line = 1;
  // The check boxes and fields are stored by colour index, not by screen line. For example, the
  // first line shows colour 1 and is stored at index 1.
  for (const int colour : kRowColours) {
    auto* check = new QCheckBox(Q(ColourNameOfCommand(ColourCommandOfIndex(colour))));
    checks_[static_cast<std::size_t>(colour)] = check;
    grid->addWidget(Swatch(colour), line, 0);
    grid->addWidget(check, line, 1);
    for (int column = 0; column < 5; ++column) {
      QLineEdit* edit = ReadOnly();
      fields_[static_cast<std::size_t>(colour)][static_cast<std::size_t>(column)] = edit;
      grid->addWidget(edit, line, column + 2);
    }
    // Toggling a colour changes only whether it counts in the sum, so only the Sum row (index 6)
    // is refreshed.
    connect(check, &QCheckBox::toggled, this, [this, colour](bool on) {
      if (filling_) return;
      table_.SetUsed(colour, on);
      ShowRow(6, table_.Sum());
    });
    ++line;
  }
  grid->addWidget(new QLabel(tr("Sum")), line, 1);
  QPalette blue;
  blue.setColor(QPalette::Text, QColor(0, 0, 255));
  for (int column = 0; column < 5; ++column) {
    QLineEdit* edit = ReadOnly();
    // The first four Sum fields are blue; the interfacing field keeps the default text colour.
    if (column < 4) edit->setPalette(blue);
    fields_[6][static_cast<std::size_t>(column)] = edit;
    grid->addWidget(edit, line, column + 2);
  }
  fields_[6][3]->setToolTip(Q(LoadStr(str::kCorrelationTip)));
  fields_[6][4]->setToolTip(Q(LoadStr(str::kInterfacingTip)));

  grid_ = new QComboBox;
  // List item i stands for i + kMinIntervals intervals, which is how the handler below maps the
  // index back. Counts under 10 are written spaced, such as "5  x  5".
  for (int n = kMinIntervals; n <= kMaxIntervals; ++n)
    grid_->addItem(n < 10 ? QStringLiteral("%1  x  %1").arg(n) : QStringLiteral("%1x%1").arg(n));
  grid_->setToolTip(Q(LoadStr(str::kInterfacingTip)));
  ellipse_ = new QPushButton(tr("Ellipse..."));
  ellipse_->setToolTip(Q(LoadStr(str::kEllipseTip)));
  ellipse_->setAutoDefault(false);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  AddDialogHelp(*buttons, kDialogId);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(ellipse_, &QPushButton::clicked, this, &CCorrelDialog::BuildEllipse);
  connect(grid_, &QComboBox::currentIndexChanged, this, [this](int index) {
    table_.SetIntervals(index + kMinIntervals);
    ShowAll();
  });

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(new QLabel(tr("Interfacing")));
  bottom->addWidget(grid_);
  bottom->addStretch();
  bottom->addWidget(ellipse_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(bottom);
  layout->addWidget(buttons);

  // The table starts with kMinIntervals, which matches the list's initial index 0.
  table_.Fill(GatherColourPoints(doc_.Data(), false), kMinIntervals);
  ShowAll();
}

// Each of the five texts is trimmed of surrounding spaces before it is shown.
void CCorrelDialog::ShowRow(int index, const CorrelationRow& row) {
  const std::array<std::string, 5> texts = row.Texts();
  for (std::size_t column = 0; column < texts.size(); ++column)
    fields_[static_cast<std::size_t>(index)][column]->setText(Q(texts[column]).trimmed());
}

void CCorrelDialog::ShowAll() {
  filling_ = true;
  for (int colour = 0; colour < 6; ++colour) {
    checks_[static_cast<std::size_t>(colour)]->setChecked(table_.Used(colour));
    ShowRow(colour, table_.Row(colour));
  }
  ShowRow(6, table_.Sum());
  filling_ = false;
}

// EllipseRequestOf gives nothing when there is nothing to build, and then the dialog does nothing.
void CCorrelDialog::BuildEllipse() {
  const std::optional<EllipseRequest> request = EllipseRequestOf(table_);
  if (!request) return;
  // The table stays open beneath the ellipse dialog: hiding a dialog that
  // runs modally would end it.
  const std::optional<EllipseStyle> style = askStyle_(*request, this);
  // The qualified name calls the free function rather than this member. Without a colour callback,
  // colour command 0 is used.
  if (style) tracemont::BuildEllipse(doc_, *request, currentColour_ ? currentColour_() : 0, *style);
}

}  // namespace tracemont
