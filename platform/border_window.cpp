/*
 * Implements the screen-digitizing frame: a frameless topmost widget whose strip holds the colour
 * labels and buttons, and whose interior is masked away so the graph below shows and takes clicks.
 * Pick or Exclude grabs the framed screen area into frozen_, clears the mask and paints that
 * picture, so the next click inside lands on this widget. PickAt then records a curve colour or an
 * excluded colour, and StopPicking restores the mask. Other presses start a move or, near the
 * bottom-right corner, a resize, measured from the press position and geometry until release.
 */
#include "platform/border_window.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegion>
#include <QScreen>

#include "acquire/curve_colour.h"
#include "platform/picture_loader.h"
#include "platform/magnifier.h"

namespace tracemont {
namespace {

QColor ToQColor(Colour c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

QString Swatch(Colour c) {
  return QStringLiteral("background:%1; border:1px solid black; min-width:16px;").arg(ToQColor(c).name());
}

}  // namespace

// Returns an empty buffer for an empty rectangle, when no screen exists, or when the grab fails.
PixelBuffer GrabScreen(const QRect& rect) {
  if (rect.isEmpty()) return {};
  // The screen under the rectangle's centre is used, else the primary one.
  QScreen* screen = QGuiApplication::screenAt(rect.center());
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  // grabWindow with window 0 takes coordinates relative to that screen, so the global rectangle is
  // shifted by the screen's origin.
  const QRect local = rect.translated(-screen->geometry().topLeft());
  const QPixmap pixmap = screen->grabWindow(0, local.x(), local.y(), local.width(), local.height());
  if (pixmap.isNull()) return {};
  QImage image = pixmap.toImage();
  // High-resolution screens give more device pixels; trace in logical ones.
  if (image.size() != rect.size()) image = image.scaled(rect.size());
  return ToPixelBuffer(image);
}

BorderWindow::BorderWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName("BorderWindow");
  setWindowTitle(tr("Digitize from screen"));
  setMouseTracking(true);
  auto* strip = new QHBoxLayout;
  strip->setContentsMargins(kBorder, 2, kBorder, 2);
  colourLabel_ = new QLabel(this);
  pickedLabel_ = new QLabel(this);
  pickedLabel_->setObjectName("PickedColour");
  pickButton_ = new QPushButton(tr("Pick"), this);
  pickButton_->setToolTip(tr("Click a pixel of the curve inside the frame to pick its colour"));
  excludeButton_ = new QPushButton(tr("Exclude"), this);
  excludeButton_->setObjectName("Exclude");
  excludeButton_->setToolTip(tr("Click a colour inside the frame (a grid) to leave it out; "
                                "a right click on the button forgets them"));
  // A right click then emits customContextMenuRequested, which the connection below uses to forget
  // the excluded colours.
  excludeButton_->setContextMenuPolicy(Qt::CustomContextMenu);
  excludedLabel_ = new QLabel(this);
  excludedLabel_->setObjectName("ExcludedColours");
  digitizeButton_ = new QPushButton(tr("Digitize"), this);
  digitizeButton_->setObjectName("Digitize");
  strip->addWidget(colourLabel_);
  strip->addWidget(pickedLabel_);
  strip->addStretch();
  strip->addWidget(pickButton_);
  strip->addWidget(excludedLabel_);
  strip->addWidget(excludeButton_);
  strip->addWidget(digitizeButton_);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The frame may be narrower than the strip's controls (they are cut then):
  // it frames the graph, whatever its size.
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  auto* column = new QWidget(this);
  column->setLayout(strip);
  column->setFixedHeight(kStrip);
  layout->addWidget(column, 0, Qt::AlignTop);
  // While picking, either button cancels; otherwise Pick waits for a curve colour and Exclude for
  // a colour to leave out.
  connect(pickButton_, &QPushButton::clicked, this, [this] { picking_ ? StopPicking() : StartPicking(); });
  connect(excludeButton_, &QPushButton::clicked, this, [this] { picking_ ? StopPicking() : StartPicking(true); });
  connect(excludeButton_, &QPushButton::customContextMenuRequested, this, [this] {
    excluded_.clear();
    ShowColours();
  });
  connect(digitizeButton_, &QPushButton::clicked, this, [this] {
    if (onDigitize_) onDigitize_();
  });
  ShowColours();
  resize(320, 240);
}

void BorderWindow::Open(const QRect& screenRect) {
  // Drops any frozen picture from an earlier placement.
  StopPicking();
  // An empty rectangle keeps its corner and gets a 300 by 200 interior. The window grows by
  // kBorder at the sides and bottom and kStrip above: an interior at (100, 100) of 300 by 200
  // gives a window at (94, 70) of 312 by 236.
  const QRect inner = screenRect.isEmpty() ? QRect(screenRect.topLeft(), QSize(300, 200)) : screenRect;
  setGeometry(inner.adjusted(-kBorder, -kStrip, kBorder, kBorder));
  show();
  raise();
}

QRect BorderWindow::InteriorRect() const {
  // For a 312 by 236 window this gives (6, 30) sized 300 by 200.
  return rect().adjusted(kBorder, kStrip, -kBorder, -kBorder);
}

QRect BorderWindow::FramedRect() const { return InteriorRect().translated(geometry().topLeft()); }

void BorderWindow::SetColour(Colour colour, const QString& name) {
  colour_ = colour;
  colourName_ = name;
  ShowColours();
}

// Rebuilds every label from the current state; called after each change to the colours.
void BorderWindow::ShowColours() {
  colourLabel_->setText(colourName_.isEmpty() ? QString() : colourName_);
  colourLabel_->setStyleSheet(QStringLiteral("color:%1; font-weight:bold;").arg(ToQColor(colour_).name()));
  if (picked_) {
    pickedLabel_->setStyleSheet(Swatch(*picked_));
    pickedLabel_->setToolTip(tr("Curve colour: %1, %2, %3")
                                 .arg(RedOf(*picked_)).arg(GreenOf(*picked_)).arg(BlueOf(*picked_)));
  } else {
    pickedLabel_->setStyleSheet(QString());
    pickedLabel_->setText(tr("no colour picked"));
  }
  // A picked colour shows as a blank swatch whose background is the colour.
  if (picked_) pickedLabel_->setText(QStringLiteral("    "));
  QString left;
  for (const Colour c : excluded_)
    left += QStringLiteral("<span style='background:%1'>&nbsp;&nbsp;&nbsp;</span> ").arg(ToQColor(c).name());
  excludedLabel_->setText(left);
  excludedLabel_->setToolTip(excluded_.empty() ? QString() : tr("Colours left out"));
}

void BorderWindow::StartPicking(bool exclude) {
  excluding_ = exclude;
  // Freeze what the frame shows, then fill the frame with it so that clicks
  // land on this window instead of the graph below.
  const PixelBuffer pixels = GrabScreen(FramedRect());
  frozen_ = ToImage(pixels);
  picking_ = !frozen_.isNull();
  (exclude ? excludeButton_ : pickButton_)->setDown(picking_);
  UpdateMask();
  update();
}

void BorderWindow::StopPicking() {
  picking_ = false;
  frozen_ = QImage();
  hover_ = {-1, -1};
  if (pickButton_) pickButton_->setDown(false);
  if (excludeButton_) excludeButton_->setDown(false);
  UpdateMask();
  update();
}

void BorderWindow::PickAt(QPoint framePoint) {
  // Does nothing when not picking or when the point lies outside the frozen picture.
  if (frozen_.isNull() || !frozen_.rect().contains(framePoint)) return;
  const QRgb c = frozen_.pixel(framePoint);
  const Colour colour = Rgb(qRed(c), qGreen(c), qBlue(c));
  if (!excluding_) {
    // The curve's full colour: the strongest pixel beside the click, so that
    // a click on a thin antialiased line does not take its pale edge.
    const PixelBuffer pixels = ToPixelBuffer(frozen_);
    const PixelRect all{0, 0, pixels.width, pixels.height};
    // Falls back to the clicked pixel's own colour when PickCurveColour gives nothing.
    picked_ = PickCurveColour(pixels, {framePoint.x(), framePoint.y()}, 2, DominantColour(pixels, all))
                  .value_or(colour);
  }
  else if (std::find(excluded_.begin(), excluded_.end(), colour) == excluded_.end())
    excluded_.push_back(colour);
  ShowColours();
  // Either kind of pick ends after one click.
  StopPicking();
}

void BorderWindow::UpdateMask() {
  // Not picking, the window's shape is only the strip and border ring, so the graph inside stays
  // visible and clickable; picking, the whole window receives clicks on the frozen picture.
  if (picking_)
    clearMask();
  else
    setMask(QRegion(rect()).subtracted(QRegion(InteriorRect())));
}

void BorderWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The frozen picture was grabbed at the old interior size, so picking ends; the mask is then
  // rebuilt for the new size.
  if (picking_) StopPicking();
  UpdateMask();
}

void BorderWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The whole widget is filled with the border colour, then the strip with the palette; the
  // interior is painted only while picking, as it is masked off otherwise.
  painter.fillRect(rect(), QColor(255, 200, 0));
  painter.fillRect(QRect(0, 0, width(), kStrip), palette().window());
  if (!picking_) return;
  const QRect inner = InteriorRect();
  painter.drawImage(inner.topLeft(), frozen_);
  // hover_ is passed both in frame and in widget coordinates; before the first move it is (-1,
  // -1).
  DrawMagnifier(painter, frozen_, hover_ - inner.topLeft(), hover_, size());
}

void BorderWindow::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (picking_ && InteriorRect().contains(p)) {
    PickAt(p - InteriorRect().topLeft());
    return;
  }
  // The bottom-right corner resizes; the strip and edges move the window.
  const bool corner = p.x() > width() - 3 * kBorder && p.y() > height() - 3 * kBorder;
  drag_ = corner ? Drag::Resize : Drag::Move;
  dragStart_ = event->globalPosition().toPoint();
  geometryAtStart_ = geometry();
}

void BorderWindow::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  // The magnifier follows the pointer, so each move repaints while picking.
  if (picking_) {
    hover_ = p;
    update();
  }
  const bool corner = p.x() > width() - 3 * kBorder && p.y() > height() - 3 * kBorder;
  setCursor(corner ? Qt::SizeFDiagCursor : picking_ && InteriorRect().contains(p) ? Qt::CrossCursor : Qt::SizeAllCursor);
  if (drag_ == Drag::None) return;
  const QPoint delta = event->globalPosition().toPoint() - dragStart_;
  if (drag_ == Drag::Move) {
    move(geometryAtStart_.topLeft() + delta);
  } else {
    // Sizes stay at least 64 wide (4 * 6 + 40) and 68 high (30 + 18 + 20).
    resize(std::max(4 * kBorder + 40, geometryAtStart_.width() + delta.x()),
           std::max(kStrip + 3 * kBorder + 20, geometryAtStart_.height() + delta.y()));
  }
}

// Ends any move or resize.
void BorderWindow::mouseReleaseEvent(QMouseEvent*) { drag_ = Drag::None; }

}  // namespace tracemont
