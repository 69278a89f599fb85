// Markers of scatter plots drawn here with antialiasing: filled discs,
// rings and squares at known sub-pixel centres, markers that touch, specks
// and a line of the markers' colour; each marker must come out once, at
// its centre.
#include "acquire/marker_finder.h"

#include <gtest/gtest.h>

#include <cmath>

#include "acquire/digitize.h"
#include "base/colours.h"
#include "core/acquire/plot_painter.h"

namespace tracemont {
namespace {

using testing::PlotPainter;
using testing::Vertex;

constexpr Colour kRed = Rgb(214, 39, 40);
constexpr int kW = 400, kH = 300;
const PixelRect kAll{0, 0, kW, kH};

void Ring(PlotPainter& painter, Vertex centre, double radius, Colour ink) {
  std::vector<Vertex> circle;
  for (int i = 0; i <= 48; ++i) {
    const double a = i * 2 * M_PI / 48;
    circle.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
  }
  painter.Polyline(circle, 1.5, ink);
}

// A plot's frame, grid and labels, in colours other than the markers'.
PlotPainter Frame() {
  PlotPainter painter(kW, kH);
  painter.Grid(50, Rgb(220, 220, 220));
  painter.Segment(30, 10, 30, 280, 1.2, Rgb(0, 0, 0));
  painter.Segment(30, 280, 390, 280, 1.2, Rgb(0, 0, 0));
  painter.Text(40, 295, "0 1 2 3", 10, Rgb(0, 0, 0));
  return painter;
}

MarkerSearch Find(const PixelBuffer& picture) {
  return FindPictureMarkers(picture, kAll, cmd::kRedPoints, CurveChoice::Picked(kRed), true);
}

// The found centre nearest to each drawn one: every drawn marker found once
// within `within` pixels.
void ExpectCentres(const MarkerSearch& found, const std::vector<Vertex>& drawn, double within) {
  ASSERT_EQ(found.centres.size(), drawn.size());
  std::vector<bool> taken(found.centres.size(), false);
  for (const Vertex& d : drawn) {
    std::size_t nearest = 0;
    double best = 1e300;
    for (std::size_t i = 0; i < found.centres.size(); ++i) {
      const double distance = std::hypot(found.centres[i].x - d.x, found.centres[i].y - d.y);
      if (distance < best) best = distance, nearest = i;
    }
    EXPECT_LE(best, within) << "marker at " << d.x << ", " << d.y;
    EXPECT_FALSE(taken[nearest]) << "two markers found as one near " << d.x << ", " << d.y;
    taken[nearest] = true;
  }
}

TEST(MarkerFinderTest, EachMarkerOfAScatterPlotIsOnePointAtItsCentre) {
  struct Shape {
    const char* name;
    void (*draw)(PlotPainter&, Vertex);
    double within;  // pixels
  };
  const Shape shapes[] = {
      {"filled discs", [](PlotPainter& p, Vertex c) { p.Polyline({c}, 8, kRed); }, 0.1},
      {"rings", [](PlotPainter& p, Vertex c) { Ring(p, c, 4.5, kRed); }, 0.25},
      {"hollow squares",
       [](PlotPainter& p, Vertex c) {
         p.Polyline({{c.x - 3, c.y - 3},
                     {c.x + 3, c.y - 3},
                     {c.x + 3, c.y + 3},
                     {c.x - 3, c.y + 3},
                     {c.x - 3, c.y - 3}},
                    2, kRed);
       },
       0.3},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    PlotPainter painter = Frame();
    std::vector<Vertex> drawn;
    for (int i = 0; i < 20; ++i) {
      // Sub-pixel places across the plot, on and off the grid lines.
      const Vertex c{45 + i * 17.3 + 0.37 * (i % 3), 250 - i * 11.1 - 40 * std::sin(i * 0.7)};
      shape.draw(painter, c);
      drawn.push_back(c);
    }
    const MarkerSearch found = Find(painter.Picture());
    ExpectCentres(found, drawn, shape.within);
    EXPECT_EQ(found.oversized, 0);
    EXPECT_TRUE(std::is_sorted(found.centres.begin(), found.centres.end(),
                               [](PixelCentre a, PixelCentre b) { return a.x < b.x; }));
  }
}

// Ten markers standing apart in the top part (moved by `shift`), then the
// ones that overlap below.
std::vector<Vertex> ApartAndOverlapping(Vertex shift, std::initializer_list<Vertex> overlapping) {
  std::vector<Vertex> places;
  for (int i = 0; i < 10; ++i)
    places.push_back({50 + i * 30 + shift.x, 60 + (i % 4) * 20 + shift.y});
  places.insert(places.end(), overlapping);
  return places;
}

TEST(MarkerFinderTest, TouchingMarkersAreToldApartAndSpecksAndLinesLeftOut) {
  PlotPainter painter = Frame();
  // Two pairs and a triple of markers that overlap.
  const std::vector<Vertex> drawn = ApartAndOverlapping(
      {0, 0},
      {{80, 200}, {87, 201}, {200, 180}, {200, 187.5}, {300, 200}, {307, 200}, {303.5, 206}});
  for (const Vertex c : drawn) painter.Polyline({c}, 8, kRed);
  // Specks of the colour (a scan's dirt) and a line of it (a fit drawn
  // through the plot) are no markers.
  for (const Vertex c : {Vertex{120.5, 150.5}, Vertex{250.5, 140.5}, Vertex{340.5, 120.5}})
    painter.Polyline({c}, 1.2, kRed);
  painter.Segment(40, 270, 380, 230, 2, kRed);
  const MarkerSearch found = Find(painter.Picture());
  ExpectCentres(found, drawn, 0.75);
  EXPECT_EQ(found.specks, 3);
  EXPECT_EQ(found.oversized, 1);
}

TEST(MarkerFinderTest, HollowMarkersThatOverlapArePlacedByTheTypicalMarkersShape) {
  PlotPainter painter = Frame();
  const std::vector<Vertex> drawn = ApartAndOverlapping(
      {0.3, 0.6},
      {{80, 200}, {86, 202}, {200.5, 180}, {201, 186}, {300, 200}, {308, 200}, {304, 207}});
  for (const Vertex c : drawn) Ring(painter, c, 4.5, kRed);
  ExpectCentres(Find(painter.Picture()), drawn, 0.6);
}

TEST(MarkerFinderTest, TracingWithMarkersGivesOnePointPerMarkerInItsPixel) {
  PlotPainter painter = Frame();
  std::vector<Vertex> drawn;
  for (int i = 0; i < 12; ++i) drawn.push_back({50.5 + i * 25, 100.5 + (i % 5) * 30});
  for (const Vertex c : drawn) painter.Polyline({c}, 7, kRed);
  CurveChoice markers = CurveChoice::Picked(kRed);
  markers.markers = true;
  EXPECT_FALSE(markers.IsClassic());
  const auto curves = TraceCurves(painter.Picture(), kAll, cmd::kRedPoints, markers, {3, 3}, true);
  ASSERT_EQ(curves.size(), 1u);
  ASSERT_EQ(curves[0].size(), drawn.size());
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    // The pixel holding the centre, as traced points name pixels.
    EXPECT_EQ(curves[0][i].x, static_cast<int>(drawn[i].x));
    EXPECT_EQ(curves[0][i].y, static_cast<int>(drawn[i].y));
  }
  // The class of a drawing colour finds the same markers (above the axis's
  // labels, whose grey edges the red class takes too).
  CurveChoice byClass;
  byClass.markers = true;
  EXPECT_EQ(TraceCurves(painter.Picture(), {0, 0, kW, 275}, cmd::kRedPoints, byClass, {3, 3}, true),
            curves);
  // Nothing of the colour: no list at all.
  EXPECT_TRUE(TraceCurves(Frame().Picture(), kAll, cmd::kRedPoints, markers, {3, 3}, true).empty());
}

}  // namespace
}  // namespace tracemont
