/*
 * Fits the plot's axes to the shown background picture. The user either places two points on each
 * axis (X1 and X2 horizontally, Y1 and Y2 vertically) or three points anywhere, and types their
 * values; Read Axes can fill these in instead from text read off the picture. rows_ holds each
 * point's picture coordinates and fields. While picking, the view passes page clicks through a
 * callback to Picked, which turns them into picture coordinates and moves on to the next unplaced
 * row, and the view's marks echo the placed points. Apply builds the calibration, straightens a
 * turned picture into a copy, and aligns the axes inside an undoable edit that is committed only
 * on success.
 */
#include "app/ui/calibrate_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "acquire/axes_reader.h"
#include "acquire/digitize.h"
#include "app/ui/main_view.h"
#include "model/main_doc.h"
#include "platform/picture_loader.h"
#include "render/page_painter.h"
#include "widgets/number_field.h"

namespace tracemont {
namespace {

// Looked up afresh on each use rather than stored, because Apply can repoint and reload the
// picture. Returns null when no background picture is shown.
const QtPicture* ShownPicture(const CMainDoc& doc) {
  return BackgroundPicture::Instance().For(doc.Data().editor, doc.Data().folder);
}

// Works out where the picture lies on the page from its pixel and natural sizes, the plot
// rectangle and the stretch and centre flags. An empty placement becomes nullopt, which every
// caller treats like having no picture.
std::optional<PicturePlacement> PlacementOf(const CMainDoc& doc, const QtPicture& picture) {
  const DocumentData& d = doc.Data();
  const PicturePlacement at =
      PlacePicture(picture.PixelSize(), picture.NaturalSize(), PlotRectOf(d),
                   d.editor.pictureStretched != 0, d.editor.pictureCentred != 0);
  if (at.IsEmpty()) return std::nullopt;
  return at;
}

QString NumberText(double v) { return QString::number(v, 'g', 12); }

constexpr const char* kNoPicture = "Show a background picture first (View > Show Picture).";

}  // namespace

CCalibrateDialog::CCalibrateDialog(CMainDoc& document, CMainView& view, QWidget* parent)
    : QDialog(parent), document_(document), view_(&view) {
  setObjectName("CalibrateDialog");
  setWindowTitle(tr("Calibrate Picture"));
  auto* layout = new QVBoxLayout(this);
  axesMode_ = new QRadioButton(tr("Two points on each axis"), this);
  pointsMode_ = new QRadioButton(tr("Three points anywhere (a turned scan)"), this);
  axesMode_->setChecked(true);
  layout->addWidget(axesMode_);
  layout->addWidget(pointsMode_);
  // Only axesMode_ is connected. In an exclusive pair its toggled signal also fires, with false,
  // when pointsMode_ takes the check, so this one connection covers both buttons.
  connect(axesMode_, &QRadioButton::toggled, this,
          [this](bool on) { SetMode(on ? Mode::kAxes : Mode::kThreePoints); });

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(tr("On the picture"), this), 0, 1);
  grid->addWidget(new QLabel(tr("X value"), this), 0, 2);
  grid->addWidget(new QLabel(tr("Y value"), this), 0, 3);
  for (int i = 0; i < 4; ++i) {
    Row& r = rows_[static_cast<std::size_t>(i)];
    r.name = new QLabel(this);
    r.where = new QLabel(tr("not placed"), this);
    r.where->setMinimumWidth(110);
    r.x = new QLineEdit(this);
    r.y = new QLineEdit(this);
    r.x->setObjectName(QStringLiteral("X%1").arg(i));
    r.y->setObjectName(QStringLiteral("Y%1").arg(i));
    r.pick = new QPushButton(tr("Pick"), this);
    r.pick->setCheckable(true);
    r.pick->setToolTip(tr("Then click the point on the picture"));
    // clicked carries the button's new checked state, so clicking a checked Pick button again
    // stops picking.
    connect(r.pick, &QPushButton::clicked, this,
            [this, i](bool on) { on ? StartPicking(i) : StopPicking(); });
    connect(r.x, &QLineEdit::textEdited, this, [this] { Say({}); });
    connect(r.y, &QLineEdit::textEdited, this, [this] { Say({}); });
    grid->addWidget(r.name, i + 1, 0);
    grid->addWidget(r.where, i + 1, 1);
    grid->addWidget(r.x, i + 1, 2);
    grid->addWidget(r.y, i + 1, 3);
    grid->addWidget(r.pick, i + 1, 4);
  }
  layout->addLayout(grid);
  auto* logs = new QHBoxLayout;
  logX_ = new QCheckBox(tr("Logarithmic X"), this);
  logY_ = new QCheckBox(tr("Logarithmic Y"), this);
  logs->addWidget(logX_);
  logs->addWidget(logY_);
  logs->addStretch();
  auto* read = new QPushButton(tr("Read Axes"), this);
  read->setObjectName("ReadAxes");
  read->setToolTip(
      tr("Find the axes, their ticks and tick labels on the picture and fill in the points"));
  connect(read, &QPushButton::clicked, this, [this] { ReadAxesFromPicture(); });
  logs->addWidget(read);
  layout->addLayout(logs);
  report_ = new QPlainTextEdit(this);
  report_->setReadOnly(true);
  report_->setMaximumHeight(110);
  report_->setPlaceholderText(tr("What Read Axes finds on the picture is shown here."));
  layout->addWidget(report_);
  status_ = new QLabel(this);
  status_->setWordWrap(true);
  layout->addWidget(status_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Apply | QDialogButtonBox::Close, this);
  connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
          [this] { Apply(); });
  // Close is routed to close() so that closeEvent stops picking and clears the marks.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  layout->addWidget(buttons);
  ShowRows();
}

// The view must not keep the picker callback, which captures this, or the marks once the dialog is
// gone.
CCalibrateDialog::~CCalibrateDialog() {
  if (!view_) return;
  view_->SetPicker({});
  view_->SetMarks({});
}

void CCalibrateDialog::closeEvent(QCloseEvent* event) {
  StopPicking();
  if (view_) view_->SetMarks({});
  QDialog::closeEvent(event);
}

// Hiding does the same cleanup as closing.
void CCalibrateDialog::hideEvent(QHideEvent* event) {
  StopPicking();
  if (view_) view_->SetMarks({});
  QDialog::hideEvent(event);
}

// Returns early for the current mode. This also ends the re-entry when setChecked below fires
// toggled again. setChecked keeps the radio buttons in step when the mode is set from code, as
// ReadAxesFromPicture does.
void CCalibrateDialog::SetMode(Mode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  (mode == Mode::kAxes ? axesMode_ : pointsMode_)->setChecked(true);
  StopPicking();
  ShowRows();
  ShowMarks();
}

void CCalibrateDialog::ShowRows() {
  const bool axes = mode_ == Mode::kAxes;
  // The fourth row has no name in three-point mode, and it is hidden there.
  const char* const names[2][4] = {{"X1", "X2", "Y1", "Y2"}, {"P1", "P2", "P3", ""}};
  for (int i = 0; i < 4; ++i) {
    Row& r = rows_[static_cast<std::size_t>(i)];
    const bool shown = axes || i < 3;
    r.name->setText(QString::fromLatin1(names[axes ? 0 : 1][i]));
    for (QWidget* w : {static_cast<QWidget*>(r.name), static_cast<QWidget*>(r.where),
                       static_cast<QWidget*>(r.pick)})
      w->setVisible(shown);
    // On an axis only its own value counts.
    r.x->setVisible(shown && (!axes || i < 2));
    r.y->setVisible(shown && (!axes || i >= 2));
    // Placed points show their picture coordinates to one decimal place, e.g. (120.0, 45.5).
    r.where->setText(
        r.at ? QStringLiteral("(%1, %2)").arg(r.at->x(), 0, 'f', 1).arg(r.at->y(), 0, 'f', 1)
             : tr("not placed"));
  }
}

// Converts each placed row's picture coordinates back to page coordinates through the current
// placement. With no picture or no placement the list stays empty, which clears the view's marks.
void CCalibrateDialog::ShowMarks() {
  std::vector<CMainView::Mark> marks;
  const QtPicture* picture = ShownPicture(document_);
  const std::optional<PicturePlacement> at =
      picture ? PlacementOf(document_, *picture) : std::nullopt;
  if (at) {
    const int count = mode_ == Mode::kAxes ? 4 : 3;
    for (int i = 0; i < count; ++i) {
      const Row& r = rows_[static_cast<std::size_t>(i)];
      if (r.at)
        marks.push_back({QPointF(at->PageX(r.at->x()), at->PageY(r.at->y())), r.name->text()});
    }
  }
  if (view_) view_->SetMarks(std::move(marks));
}

// Without a picture, the clicked Pick button is unchecked again. Otherwise only the chosen row's
// button stays checked, and the view sends the next click on the page to Picked.
void CCalibrateDialog::StartPicking(int row) {
  if (!ShownPicture(document_)) {
    Say(tr(kNoPicture));
    rows_[static_cast<std::size_t>(row)].pick->setChecked(false);
    return;
  }
  picking_ = row;
  for (int i = 0; i < 4; ++i) rows_[static_cast<std::size_t>(i)].pick->setChecked(i == row);
  if (view_) view_->SetPicker([this](QPointF page) { Picked(page); });
  Say(tr("Click %1 on the picture.").arg(rows_[static_cast<std::size_t>(row)].name->text()));
}

void CCalibrateDialog::StopPicking() {
  picking_ = -1;
  for (Row& r : rows_) r.pick->setChecked(false);
  if (view_) view_->SetPicker({});
}

// Ends picking if the picture or its placement has gone, or if no row is being picked.
void CCalibrateDialog::Picked(QPointF page) {
  const QtPicture* picture = ShownPicture(document_);
  const std::optional<PicturePlacement> at =
      picture ? PlacementOf(document_, *picture) : std::nullopt;
  if (!at || picking_ < 0) {
    StopPicking();
    return;
  }
  const int row = picking_;
  SetPicturePoint(row, QPointF(at->PictureX(page.x()), at->PictureY(page.y())));
  // On to the next point not placed yet, so that the points are clicked one
  // after another.
  const int count = mode_ == Mode::kAxes ? 4 : 3;
  // The search wraps round from the row after the one just placed. Example in three-point mode
  // with row 2 just placed: next 1 gives row 0 and next 2 gives row 1, and the first unplaced row
  // found is picked next. When every row is placed, picking ends.
  for (int next = 1; next < count; ++next) {
    const int i = (row + next) % count;
    if (!rows_[static_cast<std::size_t>(i)].at) {
      StartPicking(i);
      return;
    }
  }
  StopPicking();
  Say(tr("Type the values of the points and press Apply."));
}

// Every change to a point refreshes both the row labels and the view's marks.
void CCalibrateDialog::SetPicturePoint(int row, QPointF picture) {
  rows_[static_cast<std::size_t>(row)].at = picture;
  ShowRows();
  ShowMarks();
}

void CCalibrateDialog::SetValues(int row, std::optional<double> x, std::optional<double> y) {
  Row& r = rows_[static_cast<std::size_t>(row)];
  r.x->setText(x ? NumberText(*x) : QString());
  r.y->setText(y ? NumberText(*y) : QString());
}

void CCalibrateDialog::SetLogarithmic(bool x, bool y) {
  logX_->setChecked(x);
  logY_->setChecked(y);
}

// Fills the report with whatever the reading finds. A non-zero turn switches to three-point mode
// and uses the box corners, each with both of its values. Otherwise each axis fills its two rows
// from its lowest and highest used tick labels. Returns whether every point could be filled.
bool CCalibrateDialog::ReadAxesFromPicture() {
  const QtPicture* picture = ShownPicture(document_);
  if (!picture) {
    Say(tr(kNoPicture));
    return false;
  }
  StopPicking();
  const std::unique_ptr<TextReader> reader = MakeOcrReader();
  const AxesReading reading = ReadAxes(ToPixelBuffer(picture->Image()), *reader);
  report_->setPlainText(QString::fromStdString(DescribeReading(reading)));
  if (reading.turnDegrees != 0.0) {
    // A turned scan: three corners of its box, each with both values.
    SetMode(Mode::kThreePoints);
    if (!reading.x.map || !reading.y.map) {
      Say(tr("Not every axis could be read: place and type the missing points."));
      return false;
    }
    const AxisReading& x = reading.x;
    const AxisReading& y = reading.y;
    const std::array<std::array<double, 2>, 3> corners = reading.BoxCorners();
    for (int row = 0; row < 3; ++row) {
      const auto& [cx, cy] = corners[static_cast<std::size_t>(row)];
      const auto [px, py] = reading.ToPicture(cx, cy);
      SetPicturePoint(row, QPointF(px, py));
      SetValues(row, x.map->Value(cx), y.map->Value(cy));
    }
    logX_->setChecked(x.map->logarithmic);
    logY_->setChecked(y.map->logarithmic);
    Say(tr("The picture is turned: check the three corners and values read, then press Apply."));
    return true;
  }
  SetMode(Mode::kAxes);
  // The outermost labels each axis' map agrees with.
  bool complete = true;
  for (const bool horizontal : {true, false}) {
    const AxisReading& axis = horizontal ? reading.x : reading.y;
    const TickLabel* low = nullptr;
    const TickLabel* high = nullptr;
    for (const TickLabel& l : axis.labels) {
      if (!l.used) continue;
      if (!low || l.at < low->at) low = &l;
      if (!high || l.at > high->at) high = &l;
    }
    // An axis needs a map and two distinct used labels. low == high means there is a single used
    // label, which cannot fix two points.
    if (!axis.map || !low || low == high) {
      complete = false;
      continue;
    }
    const int first = horizontal ? 0 : 2;
    // X1 left, X2 right; Y1 low on the picture, Y2 high.
    const TickLabel* a = horizontal ? low : high;
    const TickLabel* b = horizontal ? high : low;
    for (const auto& [row, label] : {std::pair{first, a}, std::pair{first + 1, b}}) {
      // For X the label gives the x coordinate and the axis line gives y; for Y the line gives x
      // and the label gives y.
      SetPicturePoint(row,
                      horizontal ? QPointF(label->at, axis.line) : QPointF(axis.line, label->at));
      // Each row gets only its own axis' value; the other field is cleared.
      SetValues(row, horizontal ? label->value : std::nullopt,
                horizontal ? std::nullopt : label->value);
    }
    (horizontal ? logX_ : logY_)->setChecked(axis.map->logarithmic);
  }
  Say(complete ? tr("Check the points and values read, then press Apply.")
               : tr("Not every axis could be read: place and type the missing points."));
  return complete;
}

// Returns nullopt on failure and leaves a message in problem. Placement is checked before values,
// each in row order, so the first unplaced point or untyped value is the one named. Axes mode fits
// each axis through its two picture coordinates and typed values. Three-point mode hands all three
// points to FromThreePoints.
std::optional<CalibrationResult> CCalibrateDialog::Calibration(QString& problem) const {
  const auto value = [&](const QLineEdit* field, const QString& name) -> std::optional<double> {
    const std::optional<double> v = ParseNumber(field->text());
    if (!v) problem = tr("Type the value of %1.").arg(name);
    return v;
  };
  const int count = mode_ == Mode::kAxes ? 4 : 3;
  for (int i = 0; i < count; ++i)
    if (!rows_[static_cast<std::size_t>(i)].at) {
      problem = tr("Place %1 on the picture (Pick, then click it).")
                    .arg(rows_[static_cast<std::size_t>(i)].name->text());
      return std::nullopt;
    }
  if (mode_ == Mode::kAxes) {
    std::array<double, 4> v{};
    for (int i = 0; i < 4; ++i) {
      const Row& r = rows_[static_cast<std::size_t>(i)];
      const std::optional<double> typed = value(i < 2 ? r.x : r.y, r.name->text());
      if (!typed) return std::nullopt;
      v[static_cast<std::size_t>(i)] = *typed;
    }
    const AxisMapResult x =
        AxisThrough(rows_[0].at->x(), v[0], rows_[1].at->x(), v[1], logX_->isChecked());
    const AxisMapResult y =
        AxisThrough(rows_[2].at->y(), v[2], rows_[3].at->y(), v[3], logY_->isChecked());
    if (!x.map || !y.map) {
      // If X fails, its problem is reported; the Y problem is reported only when X succeeded.
      problem = QStringLiteral("%1: %2").arg(x.map ? "Y" : "X",
                                             QString::fromLatin1(x.map ? y.problem : x.problem));
      return std::nullopt;
    }
    return CalibrationResult{PictureCalibration::FromAxes(*x.map, *y.map), nullptr};
  }
  std::array<ReferencePoint, 3> points;
  for (int i = 0; i < 3; ++i) {
    const Row& r = rows_[static_cast<std::size_t>(i)];
    const std::optional<double> x = value(r.x, r.name->text() + " X");
    const std::optional<double> y = value(r.y, r.name->text() + " Y");
    if (!x || !y) return std::nullopt;
    points[static_cast<std::size_t>(i)] = {r.at->x(), r.at->y(), *x, *y};
  }
  CalibrationResult made =
      PictureCalibration::FromThreePoints(points, logX_->isChecked(), logY_->isChecked());
  if (!made.calibration) {
    problem = QString::fromLatin1(made.problem);
    return std::nullopt;
  }
  return made;
}

// Nothing changes unless a picture is shown and the calibration is complete. Picking stops and the
// undoable edit opens before anything is modified; any return before Commit leaves the edit
// uncommitted.
bool CCalibrateDialog::Apply() {
  const QtPicture* picture = ShownPicture(document_);
  if (!picture) {
    Say(tr(kNoPicture));
    return false;
  }
  QString problem;
  const std::optional<CalibrationResult> made = Calibration(problem);
  if (!made) {
    Say(problem);
    return false;
  }
  StopPicking();
  PictureCalibration calibration = *made->calibration;
  UndoableEdit edit(document_);
  edit.Touch();
  QString done = tr("The plot's axes now follow the picture's.");
  // Only an upright picture lies under upright axes: a turned one is
  // straightened into a copy beside it, shown from now on.
  const bool straighten = !calibration.Upright() && std::abs(calibration.TurnDegrees()) > 1e-6;
  if (!calibration.Upright()) {
    const std::optional<std::string> file =
        FindPictureFile(document_.Data().editor.pictureFile, document_.Data().folder);
    if (!file) {
      Say(tr("The picture cannot be straightened with these points."));
      return false;
    }
    const StraightCopy straight = WriteStraightCopy(ToPixelBuffer(picture->Image()), calibration, *file);
    if (!straight.calibration) {
      Say(QString::fromStdString(straight.problem));
      return false;
    }
    const QString copy = QString::fromStdString(straight.path);
    // The document now names the copy. After Reload the picture is fetched again, and the copy's
    // own calibration replaces the first one.
    document_.Data().editor.pictureFile = straight.path;
    BackgroundPicture::Instance().Reload();
    picture = ShownPicture(document_);
    calibration = *straight.calibration;
    if (straighten)
      done = tr("The picture was turned by %1°: its straightened copy %2 is shown, under axes that "
                "follow it.")
                 .arg(made->calibration->TurnDegrees(), 0, 'f', 2)
                 .arg(QFileInfo(copy).fileName());
    // The placed points were in the old picture's coordinates and do not apply to the copy.
    for (Row& r : rows_) r.at.reset();
  }
  if (!picture || !AlignAxesWithPicture(document_.Data(), picture->PixelSize(),
                                        picture->NaturalSize(), calibration)) {
    Say(
        tr("The plot's axes cannot show this calibration (a logarithmic axis of less than 1.01 per "
           "centimetre, or "
           "values below 1e-8)."));
    return false;  // the edit rolls the picture back
  }
  // The document is marked changed before the edit is committed.
  document_.ChangedWithOutlines();
  edit.Commit();
  ShowRows();
  ShowMarks();
  Say(done);
  return true;
}

void CCalibrateDialog::Say(const QString& text) { status_->setText(text); }

// Status and Report return the message and the reading text currently shown.
QString CCalibrateDialog::Status() const { return status_->text(); }

QString CCalibrateDialog::Report() const { return report_->toPlainText(); }

}  // namespace tracemont
