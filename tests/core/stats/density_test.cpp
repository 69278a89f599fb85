// The density: grid geometry, the three kernels, normalisation, tones and
// colour levels, the drawings (tones, working picture, gradient tones,
// vectors, ranges) and lazy recomputation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

#include "base/recording_surface.h"
#include "model/main_doc.h"
#include "stats/density.h"
#include "stats/histo.h"
#include "stats_test_support.h"

namespace tracemont {
namespace {

using testing::kPage;
using testing::MakeSeries;
using testing::Pointers;
using Kind = RecordedOp::Kind;

double RawSum(const CHbase& grid, std::size_t value = 0) {
  double sum = 0;
  for (const DensityCell& c : grid.Cells()) sum += c.raw[value];
  return sum;
}

CHdistSettings Settings(int kernel, int quality) {
  CHdistSettings s;
  s.kernelKind = kernel;
  s.quality = quality;
  s.DeriveCells();
  return s;
}

TEST(DensityGrid, CellsCoverThePageWithAnOutsideRingAndPositionsFloorIntoThem) {
  CHbase grid;
  grid.BuildGrid(kPage, 10, 10);
  EXPECT_EQ(grid.Columns(), 32);
  EXPECT_EQ(grid.Rows(), 22);
  EXPECT_EQ(grid.GridRect(0, 0), (Rect{-10, -10, 0, 0}));
  EXPECT_EQ(grid.PlotRect(1, 1), (Rect{0, 0, 10, -10}));

  const auto inside = grid.Locate({25, -37});
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->column, 3);
  EXPECT_EQ(inside->row, 4);
  EXPECT_EQ(inside->dx, 5);
  EXPECT_EQ(inside->dy, 7);
  // Just left of and above the page: the outside ring, not the first cell.
  const auto ring = grid.Locate({-1, 1});
  ASSERT_TRUE(ring);
  EXPECT_EQ(ring->column, 0);
  EXPECT_EQ(ring->row, 0);
  EXPECT_EQ(ring->dx, 9);
  EXPECT_FALSE(grid.Locate({-11, 0}));
  EXPECT_FALSE(grid.Locate({310, -50}));
  EXPECT_EQ(&grid.Clamped(-5, 100), &grid.Clamped(0, grid.Rows() - 1));
}

TEST(DensityGrid, HugePagesTakeLargerCellsInsteadOfExhaustingMemory) {
  CHbase grid;
  grid.BuildGrid({0, 0, 3937, -3937}, 1, 1);  // 1 m square, 1-unit cells asked
  EXPECT_LE(static_cast<long long>(grid.Columns()) * grid.Rows(), CHbase::kMaxCells);
  EXPECT_GT(grid.CellWidth(), 1);
  EXPECT_EQ(grid.CellWidth(), grid.CellHeight());
}

TEST(DensityKernel, UniformKernelWithMarkerOfCellSizeSpreadsOverTwoByTwoSamples) {
  CHdist density;
  std::vector<std::unique_ptr<CPlotDot>> series;
  // Quality 3: cells of 8 units; the marker's half sizes equal the cell.
  series.push_back(MakeSeries({{44, -44}}, cmd::kRedPoints, 8, 8));
  density.Recompute(kPage, Pointers(series), Settings(1, 3));
  int loaded = 0;
  for (const DensityCell& c : density.Cells()) {
    if (c.raw[0] == 0) continue;
    ++loaded;
    EXPECT_DOUBLE_EQ(c.raw[0], 0.25);
    EXPECT_DOUBLE_EQ(c.raw[1 + 3], 0.25);  // red is colour index 3
    EXPECT_DOUBLE_EQ(c.norm[0], 1.0);
  }
  EXPECT_EQ(loaded, 4);
  EXPECT_DOUBLE_EQ(RawSum(density), 1.0);
}

TEST(DensityKernel, NormalKernelKeepsEachPointsWeightAndFollowsTheMarkerArea) {
  std::vector<std::unique_ptr<CPlotDot>> series;
  series.push_back(MakeSeries({{100, -100}, {150, -80}}, cmd::kBluePoints, 6, 4));
  CHdistSettings s = Settings(0, 1);
  CHdist density;
  density.Recompute(kPage, Pointers(series), s);
  EXPECT_NEAR(RawSum(density), 2.0, 1e-12);
  EXPECT_NEAR(RawSum(density, 1 + 1), 2.0, 1e-12);  // blue is colour index 1
  // The densest cell is under a point.
  const auto hit = density.Locate({100, -100});
  ASSERT_TRUE(hit);
  EXPECT_DOUBLE_EQ(density.Find(hit->column, hit->row)->norm[0], 1.0);

  s.areaProportional = 1;
  density.Recompute(kPage, Pointers(series), s);
  EXPECT_NEAR(RawSum(density), 2.0 * 6 * 4, 1e-9);
}

TEST(DensityKernel, SeriesWithoutMarkerAreaOrPointsAreNotCounted) {
  std::vector<std::unique_ptr<CPlotDot>> series;
  series.push_back(MakeSeries({{100, -100}}));
  series.back()->size = 0;  // marker area 0
  series.push_back(MakeSeries({}));
  CHdist density;
  density.Recompute(kPage, Pointers(series), Settings(0, 1));
  EXPECT_EQ(RawSum(density), 0.0);
  // All totals equal: every normalised value is 0 and nothing is drawn.
  for (const DensityCell& c : density.Cells()) EXPECT_EQ(c.norm[0], 0.0);
  RecordingSurface surface(kPage);
  density.Draw(surface, kPage, Settings(0, 1));
  EXPECT_EQ(surface.Count(Kind::FillRegion), 0u);
}

TEST(DensityKernel, InverseSquareEvaluatesEveryKthCellAndMixesTheOthersBilinearly) {
  std::vector<std::unique_ptr<CPlotDot>> series;
  series.push_back(MakeSeries({{60, -60}}, cmd::kGreenPoints));
  const auto expected = [](const CHbase& grid, int i, int j) {
    const Rect r = grid.GridRect(i, j);
    const double dx = 60 - (r.left + r.right) / 2;
    const double dy = 60 - (r.top + r.bottom) / 2;
    const double v = 1 / (dx * dx / 16 + dy * dy / 16 + 1);  // X = Y = 4 without area weighting
    return v < 0.001 ? 0.0 : v;
  };

  // Quality 3: k = 1, every cell evaluated.
  CHdist fine;
  fine.Recompute(kPage, Pointers(series), Settings(2, 3));
  for (int j = 0; j < fine.Rows(); j += 3)
    for (int i = 0; i < fine.Columns(); i += 5)
      EXPECT_NEAR(fine.Find(i, j)->raw[0], expected(fine, i, j), 1e-12) << i << "," << j;
  EXPECT_NEAR(fine.Find(3, 3)->raw[1 + 2], fine.Find(3, 3)->raw[0], 1e-15);  // all of it green

  // Quality 0: k = 4 on cells of 2 units; lattice cells exact, the rest mixed.
  CHdist coarse;
  coarse.Recompute(kPage, Pointers(series), Settings(2, 0));
  EXPECT_NEAR(coarse.Find(28, 28)->raw[0], expected(coarse, 28, 28), 1e-12);
  EXPECT_NEAR(coarse.Find(32, 32)->raw[0], expected(coarse, 32, 32), 1e-12);
  const double q00 = coarse.Find(28, 28)->raw[0];
  const double q10 = coarse.Find(32, 28)->raw[0];
  const double q01 = coarse.Find(28, 32)->raw[0];
  const double q11 = coarse.Find(32, 32)->raw[0];
  EXPECT_NEAR(coarse.Find(29, 28)->raw[0], 0.75 * q00 + 0.25 * q10, 1e-12);
  EXPECT_NEAR(coarse.Find(30, 31)->raw[0], 0.5 * (0.25 * q00 + 0.75 * q01) + 0.5 * (0.25 * q10 + 0.75 * q11), 1e-12);
  // Far from the point the kernel is cut to nothing.
  EXPECT_EQ(coarse.Find(140, 96)->raw[0], 0.0);
}

TEST(DensityColours, DisplayTestIsStrictAndALogScaleStartsAtOnePercent) {
  CHdist density;
  CHdistSettings s;  // range minimum 0.1, scale 0..100 %
  EXPECT_FALSE(density.Passes(0.0, s));
  EXPECT_FALSE(density.Passes(0.1, s));
  EXPECT_TRUE(density.Passes(0.1000001, s));
  s.colourScale.flag = 1;
  s.colourScale.second = 0;
  const double fromZero = density.Position(0.3, s);
  s.colourScale.second = 1;
  EXPECT_DOUBLE_EQ(density.Position(0.3, s), fromZero);
  EXPECT_NEAR(fromZero, std::log(30.0) / std::log(100.0), 1e-12);
}

TEST(DensityColours, OneColourFadesFromWhiteAndFourColoursChangeInBands) {
  const ColourLevel single({Rgb(0, 0, 200)});
  EXPECT_EQ(single.At(0), Rgb(255, 255, 255));
  EXPECT_EQ(single.At(1), Rgb(0, 0, 200));
  EXPECT_EQ(single.At(0.5), Rgb(127, 127, 227));

  const Colour red = Rgb(255, 0, 0), green = Rgb(0, 255, 0), blue = Rgb(0, 0, 255), black = Rgb(0, 0, 0);
  const ColourLevel four({red, green, blue, black});
  struct Case {
    double p;
    Colour expected;  // (1 - p) table[idx] + p table[idx + 1], tables starting with white
  };
  const Case cases[] = {
      {0.0, Rgb(255, 255, 255)},
      {0.2, Rgb(255, 204, 204)},  // idx 0: white toward red
      {0.3, Rgb(178, 76, 0)},     // idx 1: red toward green
      {0.6, Rgb(0, 102, 153)},    // idx 2: green toward blue
      {0.9, Rgb(0, 0, 25)},       // idx 3: blue toward black
      {1.0, black},
  };
  for (const Case& c : cases) EXPECT_EQ(four.At(c.p), c.expected) << c.p;
  // The bands switch at 0.25, 0.5 and 0.75.
  for (const double edge : {0.25, 0.5, 0.75})
    EXPECT_NE(four.At(edge - 1e-9), four.At(edge)) << edge;
}

TEST(DensityColours, PointColoursMixAsInksAndRedWithGreenGivesBlack) {
  const auto levels = BuildColourLevels({0});
  std::array<double, 7> positions{};
  EXPECT_EQ(MixLevels(levels, positions), Rgb(255, 255, 255));
  positions[1 + 3] = 1;  // red
  EXPECT_EQ(MixLevels(levels, positions), Rgb(255, 0, 0));
  positions[1 + 2] = 1;  // green
  EXPECT_EQ(MixLevels(levels, positions), Rgb(0, 0, 0));
  positions = {};
  positions[1 + 0] = 1;  // black points show black, not white
  EXPECT_EQ(MixLevels(levels, positions), Rgb(0, 0, 0));

  // Red and green series on the same spot, "Points Color" on.
  std::vector<std::unique_ptr<CPlotDot>> series;
  series.push_back(MakeSeries({{100, -100}}, cmd::kRedPoints));
  series.push_back(MakeSeries({{100, -100}}, cmd::kGreenPoints));
  CHdist density;
  const CHdistSettings s = Settings(0, 1);
  density.Recompute(kPage, Pointers(series), s);
  const auto hit = density.Locate({100, -100});
  ASSERT_TRUE(hit);
  // Each colour holds half the total (p = 0.5): half the inks of red and of
  // green (0, 128, 0) leave a dark brown.
  EXPECT_EQ(density.CellColour(hit->column, hit->row, s), Rgb(127, 64, 0));
  CHdistSettings plain = s;
  plain.byColour = 0;
  EXPECT_EQ(density.CellColour(hit->column, hit->row, plain), Rgb(0, 0, 0));  // black palette at p = 1
}

// A page with one blob of red points round (150, -100).
struct Blob {
  std::vector<std::unique_ptr<CPlotDot>> series;
  CHdist density;
  CHdistSettings settings = Settings(0, 1);
  Blob() {
    std::vector<Point> points;
    for (int dy = -20; dy <= 20; dy += 4)
      for (int dx = -20; dx <= 20; dx += 4)
        if (dx * dx + dy * dy <= 400) points.push_back({150 + dx, -100 + dy});
    series.push_back(MakeSeries(points, cmd::kRedPoints, 6, 6));
    settings.byColour = 0;
    settings.colourScale.values = {static_cast<std::int32_t>(Rgb(0, 0, 255))};
    density.Recompute(kPage, Pointers(series), settings);
  }
};

TEST(DensityDrawing, TonesGoThroughTheWorkingPictureBlendedAndFiltered) {
  Blob blob;
  RecordingSurface surface(kPage);
  surface.KeepPixels(Rgb(255, 255, 255));
  blob.density.Draw(surface, kPage, blob.settings);
  const Colour centre = surface.PixelAt({150, -100});
  EXPECT_EQ(RedOf(centre), GreenOf(centre));
  EXPECT_LT(RedOf(centre), 100);  // deep blue where the points are
  EXPECT_EQ(BlueOf(centre), 255);
  EXPECT_EQ(surface.PixelAt({30, -30}), Rgb(255, 255, 255));
  EXPECT_EQ(surface.Count(Kind::FillRegion), 0u);  // nothing drawn straight

  // Transparent: three quarters of the tone over what lay beneath.
  blob.settings.transparent = 1;
  RecordingSurface under(kPage);
  under.KeepPixels(Rgb(255, 255, 255));
  blob.density.Draw(under, kPage, blob.settings);
  const int expected = ((RedOf(centre) - 255) * 192 + 255 * 256) >> 8;
  EXPECT_EQ(RedOf(under.PixelAt({150, -100})), expected);

  // The filter works on the whole working picture.
  blob.density.filter = PictureFilter::kInvert;
  RecordingSurface inverted(kPage);
  inverted.KeepPixels(Rgb(255, 255, 255));
  blob.density.Draw(inverted, kPage, blob.settings);
  EXPECT_EQ(inverted.PixelAt({30, -30}), Rgb(0, 0, 0));
}

TEST(DensityDrawing, WithoutPixelsTonesAreFilledRunsAndGradientsFallBackToTones) {
  Blob blob;
  RecordingSurface direct(kPage);
  blob.density.Draw(direct, kPage, blob.settings);
  ASSERT_GT(direct.Count(Kind::FillRegion), 0u);
  for (const RecordedOp& op : direct.Ops())
    if (op.kind == Kind::FillRegion) {
      EXPECT_EQ(BlueOf(op.brush.colour), 255);
    }

  blob.settings.showMode = 2;
  blob.density.Recompute(kPage, Pointers(blob.series), blob.settings);  // coarse cells
  RecordingSurface gradient(kPage);
  blob.density.Draw(gradient, kPage, blob.settings);
  EXPECT_GT(gradient.Count(Kind::GradientTriangle), 0u);
  EXPECT_EQ(gradient.Count(Kind::GradientTriangle) % 2, 0u);  // two triangles a cell
  EXPECT_EQ(gradient.Count(Kind::FillRegion), 0u);

  RecordingSurface noGradients(kPage);
  noGradients.SetGradientFill(false);
  blob.density.Draw(noGradients, kPage, blob.settings);
  EXPECT_EQ(noGradients.Count(Kind::GradientTriangle), 0u);
  EXPECT_GT(noGradients.Count(Kind::FillRegion), 0u);
}

TEST(DensityDrawing, VectorsPointUpTheGradientAndRangesFillTheirCells) {
  Blob blob;
  blob.settings.showMode = 1;
  RecordingSurface surface(kPage);
  blob.density.Draw(surface, kPage, blob.settings);
  int toward = 0;
  int away = 0;
  for (const RecordedOp& op : surface.Ops()) {
    if (op.kind != Kind::Polyline) continue;
    EXPECT_EQ(op.pen.colour, Rgb(0, 0, 255));  // the last palette colour
    const Point from = op.points.front();
    const Point head = op.points.back();
    // Heads turn toward the blob's centre.
    const auto d2 = [](Point p) { return SquaredDistance(p, {150, -100}); };
    (d2(head) < d2(from) ? toward : away)++;
  }
  EXPECT_GT(toward, 4);
  EXPECT_EQ(away, 0);
  EXPECT_EQ(surface.Count(Kind::Ellipse), surface.Count(Kind::Polyline));

  blob.settings.showMode = 0;
  blob.settings.range = {1, 0.9, 0.5, Rgb(80, 80, 80)};  // swapped: 0.5 .. 0.9
  RecordingSurface ranged(kPage);
  blob.density.Draw(ranged, kPage, blob.settings);
  const RecordedOp& last = ranged.Ops().back();
  ASSERT_EQ(last.kind, Kind::FillRegion);
  EXPECT_EQ(last.brush.colour, Rgb(80, 80, 80));
  const auto hit = blob.density.Locate({150, -100});
  const Rect cell = blob.density.PlotRect(hit->column, hit->row);
  const bool centreMarked = blob.density.Find(hit->column, hit->row)->norm[0] >= 0.5;
  bool covered = false;
  for (const auto& polygon : last.region.polygons) {
    const Rect r = Rect{polygon[0].x, polygon[0].y, polygon[2].x, polygon[2].y}.Normalized();
    covered = covered || (r.Contains({cell.left + 1, cell.top - 1}));
  }
  EXPECT_EQ(covered, centreMarked);
}

TEST(DensityRange, OutwardTraceEnclosesTheBlobAndRefusesClicksOutsideIt) {
  Blob blob;
  const std::vector<Point> outline = blob.density.TraceRange({150, -100}, 0.1, true);
  ASSERT_GE(outline.size(), 3u);
  Rect bounds = Rect::At(outline.front());
  for (const Point p : outline) bounds = bounds.Including(p);
  EXPECT_TRUE(bounds.Contains({150, -100}));
  EXPECT_LT(bounds.Width(), 120);  // the blob, not the page
  for (std::size_t i = 1; i < outline.size(); ++i)
    EXPECT_GE(SquaredDistance(outline[i - 1], outline[i]), 100) << i;

  EXPECT_TRUE(blob.density.TraceRange({30, -30}, 0.1, true).empty());   // below the threshold
  EXPECT_TRUE(blob.density.TraceRange({900, -30}, 0.1, true).empty());  // outside the grid

  // Inward: from the border toward the click, the blob's outer edge.
  const std::vector<Point> inward = blob.density.TraceRange({30, -30}, 0.1, false);
  ASSERT_GE(inward.size(), 3u);
  Rect inner = Rect::At(inward.front());
  for (const Point p : inward) inner = inner.Including(p);
  EXPECT_TRUE(inner.Intersects({120, -70, 180, -130}));
}

TEST(DistributionDisplay, RecomputesOnlyWhenMarkedOrItsCellsChange) {
  DocumentData doc;
  doc.series.push_back(MakeSeries({{150, -150}, {160, -150}}));
  doc.histo.mode = distribution::kDensity;
  CHisto histo;
  EXPECT_TRUE(histo.NeedsRecompute(doc));
  RecordingSurface surface;
  histo.PaintDensity(doc, surface, surface.ClipBox());
  EXPECT_FALSE(doc.histo.recomputeNeeded);
  EXPECT_FALSE(histo.NeedsRecompute(doc));
  EXPECT_GT(surface.Count(Kind::FillRegion), 0u);

  // Switches that change only the drawing: no recomputation.
  for (const int command : {cmd::kPointsColour, cmd::kDensityRanges, cmd::kSelectOutside}) {
    ASSERT_TRUE(ToggleDistributionSetting(doc.histo, command));
    EXPECT_FALSE(histo.NeedsRecompute(doc)) << command;
  }
  // Vectors keep the fine cells; gradient tones need the coarse ones.
  ASSERT_TRUE(ToggleDistributionSetting(doc.histo, cmd::kVectors));
  EXPECT_FALSE(histo.NeedsRecompute(doc));
  doc.histo.density.showMode = 2;
  EXPECT_TRUE(histo.NeedsRecompute(doc));
  histo.Recompute(doc);
  doc.histo.recomputeNeeded = true;  // points changed
  EXPECT_TRUE(histo.NeedsRecompute(doc));

  // Outside display mode 2 the density paints nothing and needs nothing.
  doc.histo.mode = distribution::kNone;
  EXPECT_FALSE(histo.NeedsRecompute(doc));
  RecordingSurface none;
  histo.PaintDensity(doc, none, none.ClipBox());
  EXPECT_TRUE(none.Ops().empty());
  EXPECT_TRUE(histo.TraceRange(doc, {150, -150}).empty());
}

TEST(DistributionSwitches, EachInvertsItsSettingAndLikeTheModesLeavesTheGridAlone) {
  CMainDoc doc;
  doc.Data().histo.recomputeNeeded = false;
  const CHistoSettings before = doc.Data().histo;
  const int switches[] = {cmd::kDensityRanges, cmd::kPointsColour, cmd::kVectors, cmd::kSelectOutside,
                          cmd::kGroupCircles, cmd::kCellNumbers, cmd::kTrendLines};
  for (const int command : switches) {
    const bool on = DistributionSettingOn(doc.Data().histo, command);
    ASSERT_TRUE(doc.ToggleDistributionSwitch(command)) << command;
    EXPECT_NE(DistributionSettingOn(doc.Data().histo, command), on) << command;
    EXPECT_NE(ModeOfSetting(command), distribution::kNone) << command;
  }
  // Another display mode shows the same points: no recomputation either.
  doc.SetDistributionMode(cmd::kDiagram);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_FALSE(doc.Data().histo.recomputeNeeded);
  EXPECT_EQ(doc.Data().histo.density.showMode, 1);
  EXPECT_EQ(doc.Data().histo.diagram.symbols, 0);

  // Vectors pressed twice: tones again; circles from squares: none, then circles.
  doc.Data().histo.density.showMode = 2;
  doc.ToggleDistributionSwitch(cmd::kVectors);
  doc.ToggleDistributionSwitch(cmd::kVectors);
  EXPECT_EQ(doc.Data().histo.density.showMode, 0);
  doc.Data().histo.diagram.symbols = 2;
  doc.ToggleDistributionSwitch(cmd::kGroupCircles);
  doc.ToggleDistributionSwitch(cmd::kGroupCircles);
  EXPECT_EQ(doc.Data().histo.diagram.symbols, 1);

  doc.SetModified(false);
  EXPECT_FALSE(doc.ToggleDistributionSwitch(cmd::kDistribution));
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(before.density.range.enabled, 0);
}

TEST(DistributionDisplay, BadPointsNeverBreakTheGrid) {
  DocumentData doc;
  doc.histo.mode = distribution::kDensity;
  // Points far off the page, on one line and on top of each other.
  doc.series.push_back(MakeSeries({{-100000, 100000}, {2000000, -5}, {40, -40}, {40, -40}, {40, -40}}));
  doc.series.push_back(MakeSeries({{10, -50}, {20, -50}, {30, -50}}, cmd::kBluePoints));
  doc.series.back()->AddValue(DotValue(std::nan(""), 5));
  doc.series.back()->AddValue(DotValue(5, std::numeric_limits<double>::infinity()));
  for (const int kernel : {0, 1, 2}) {
    doc.histo.density.kernelKind = kernel;
    CHisto histo;
    RecordingSurface surface;
    histo.PaintDensity(doc, surface, surface.ClipBox());
    for (const DensityCell& c : histo.Density().Cells())
      for (const double v : c.norm) ASSERT_TRUE(std::isfinite(v) && v >= 0 && v <= 1) << kernel;
  }
}

}  // namespace
}  // namespace tracemont
