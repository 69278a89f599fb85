// The statistics of the distribution display on an A4 page (827 x 1169 plot
// units): the normal kernel over 100,000 points at quality 1, the
// inverse-square kernel per lattice cell at qualities 0 and 3 with its
// bilinear fill, and the diagram's counting.
//
//   bench_stats                    the benchmarks
//   bench_stats --write PTS.txt    the points of the normal-kernel run and
//                                  its grid, for bench/stats_peers.sh: a
//                                  first line "nx ny cw ch", then "x y" per
//                                  point in grid coordinates (plot units)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

#include "model/plot_objects.h"
#include "stats/density.h"
#include "stats/diagram.h"

namespace tracemont {
namespace {

constexpr Rect kA4{0, 0, 827, -1169};

// Clusters of points in three colours, one value unit per plot unit.
std::vector<std::unique_ptr<CPlotDot>> Points(int n) {
  const CAxeScale unit(1 / 0.0254, 0.0, 1e-9, 1e-9, 1, CAxeScale::kLinear);
  std::vector<std::unique_ptr<CPlotDot>> series;
  std::mt19937 random(7);
  const int colours[] = {cmd::kRedPoints, cmd::kGreenPoints, cmd::kBlackPoints};
  const double centres[][2] = {{250, -300}, {550, -700}, {400, -950}};
  for (int c = 0; c < 3; ++c) {
    auto s = std::make_unique<CPlotDot>(colours[c], cmd::kRoundPoints, source::kRead);
    s->xScale = unit;
    s->yScale = unit;
    s->spacingCheck = 0;
    std::normal_distribution<double> x(centres[c][0], 90.0);
    std::normal_distribution<double> y(centres[c][1], 120.0);
    for (int i = c; i < n; i += 3) s->AddPoint({static_cast<int>(x(random)), static_cast<int>(y(random))});
    s->FinishEdit();
    series.push_back(std::move(s));
  }
  return series;
}

std::vector<const CPlotDot*> Pointers(const std::vector<std::unique_ptr<CPlotDot>>& list) {
  std::vector<const CPlotDot*> out;
  for (const auto& s : list) out.push_back(s.get());
  return out;
}

CHdistSettings Density(int kernel, int quality) {
  CHdistSettings s;
  s.kernelKind = kernel;
  s.quality = quality;
  return s;
}

void BM_DensityNormalKernel(benchmark::State& state) {
  const auto series = Points(static_cast<int>(state.range(0)));
  const auto list = Pointers(series);
  CHdist density;
  for (auto _ : state) density.Recompute(kA4, list, Density(0, 1));
  state.counters["cells"] = static_cast<double>(density.Cells().size());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DensityNormalKernel)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Time per lattice cell: every lattice cell sums the kernel of all points.
void BM_InverseSquareLattice(benchmark::State& state) {
  const int quality = static_cast<int>(state.range(0));
  const auto series = Points(10'000);
  const auto list = Pointers(series);
  CHdist density;
  for (auto _ : state) density.Recompute(kA4, list, Density(2, quality));
  const int k = LatticeStep(quality);
  const double lattice = static_cast<double>((density.Columns() + k - 1) / k) * ((density.Rows() + k - 1) / k);
  state.counters["lattice_cells"] = lattice;
  state.counters["per_lattice_cell"] =
      benchmark::Counter(lattice * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_InverseSquareLattice)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(2);

// The bilinear fill at quality 0 (k = 4), per filled cell.
void BM_InverseSquareFill(benchmark::State& state) {
  const auto series = Points(10'000);
  CHdist density;
  density.Recompute(kA4, Pointers(series), Density(2, 0));
  for (auto _ : state) density.FillFromLattice(4);
  const double filled = static_cast<double>(density.Cells().size()) * 15 / 16;
  state.counters["per_filled_cell"] = benchmark::Counter(
      filled * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_InverseSquareFill)->Unit(benchmark::kMillisecond);

void BM_DiagramCount(benchmark::State& state) {
  const auto series = Points(static_cast<int>(state.range(0)));
  const auto list = Pointers(series);
  CHstat diagram;
  CHstatSettings settings;
  for (auto _ : state) diagram.Recompute(kA4, list, settings);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DiagramCount)->Arg(100'000)->Unit(benchmark::kMillisecond);

int WritePoints(const char* path) {
  const auto series = Points(100'000);
  CHdist grid;
  grid.BuildGrid(kA4, CellsOfQuality(1).fine, CellsOfQuality(1).fine);
  std::FILE* out = std::fopen(path, "w");
  if (!out) return 1;
  std::fprintf(out, "%d %d %d %d\n", grid.Columns(), grid.Rows(), grid.CellWidth(), grid.CellHeight());
  for (const auto& s : series)
    for (const Point p : s->Outline()) {
      const Point g = grid.ToGrid(p);
      std::fprintf(out, "%d %d\n", g.x, g.y);
    }
  return std::fclose(out) == 0 ? 0 : 1;
}

}  // namespace
}  // namespace tracemont

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write") == 0) return tracemont::WritePoints(argv[2]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
