// The picture of the limits dialog: the searched part of the picture, scaled
// to fit, with the points a run would trace drawn over it. It is also the
// eyedropper: a click picks the curve's colour (the strongest colour within
// two pixels of the click), a right click or Shift+click excludes a colour;
// a magnified view follows the pointer.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

#include "acquire/digit_tracer.h"
#include "base/geometry.h"

namespace tracemont {

class CurvePreview : public QWidget {
  Q_OBJECT
 public:
  explicit CurvePreview(QWidget* parent = nullptr);

  // The picture (already cut to the searched part) and its background.
  void SetPicture(const PixelBuffer& part, Colour background);
  // The traced points (pixels of the part), one list per curve.
  void SetCurves(std::vector<std::vector<Point>> curves);
  // Called with the colour picked for the curve, or to exclude.
  std::function<void(Colour)> onPick;
  std::function<void(Colour)> onExclude;

  // The colour a click on pixel `at` of the part takes for the curve, and
  // the one an excluding click takes.
  Colour ColourAt(Point at) const;
  Colour NearestInk(Point at) const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QRect ImageRect() const;  // where the scaled picture lies in the widget
  Point PixelAt(QPoint widgetPoint) const;

  PixelBuffer part_;
  QImage image_;
  Colour background_ = 0xFFFFFFu;
  std::vector<std::vector<Point>> curves_;
  QPoint hover_{-1, -1};
};

}  // namespace tracemont
