// The residuals of a fit against its argument: one dot per point the fit
// used, the zero line, the ends of both axes. Shows a line of text instead
// when there is nothing to plot.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

#include "approx/fit_statistics.h"

namespace tracemont {

class ResidualPlot final : public QWidget {
 public:
  explicit ResidualPlot(QWidget* parent);
  // The residuals v - f(u) of `stats`; `argument` and `value` name the axes
  // ("X", "Y").
  void Show(const FitStatistics& stats, const QString& argument, const QString& value);
  // Nothing plotted, `text` in its place.
  void ShowText(const QString& text);
  std::size_t Dots() const { return dots_.size(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Dot {
    double u;
    double r;
  };
  std::vector<Dot> dots_;
  QString text_;
  QString argument_ = "X";
  QString value_ = "Y";
};

}  // namespace tracemont
