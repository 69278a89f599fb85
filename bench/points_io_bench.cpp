// Points in and out: collecting a million CSV lines of three columns into
// points (reading the file, splitting, converting) by the text rules and as
// a delimited table, the number reader beside the C library's strtod on the
// same fields, and the text export of a million-point series beside a plain
// printf loop over the same numbers. TM_POINTS_CSV names another file to
// import (bench/points_io_peers.sh passes the one numpy reads).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "acquire/points_import.h"
#include "base/number_text.h"
#include "model/points_export.h"

namespace tracemont {
namespace {

constexpr int kLines = 1000000;

const std::string& CsvPath() {
  static const std::string path = [] {
    if (const char* given = std::getenv("TM_POINTS_CSV")) return std::string(given);
    const auto p = std::filesystem::temp_directory_path() / "tm_points_io_bench.csv";
    std::ofstream out(p, std::ios::binary);
    for (int i = 0; i < kLines; ++i)
      out << (i % 1000) * 0.125 << ',' << (i % 777) * 0.5 << ',' << i << '\n';
    return p.string();
  }();
  return path;
}

// The text import of a million lines, as fresh records (the wizard) and as
// coordinates alone (the batch import).
template <class Record>
void BM_ImportMillionLines(benchmark::State& state) {
  const std::string& path = CsvPath();
  for (auto _ : state) {
    std::string error;
    const std::vector<Record> points = CollectPointsFromFile<Record>(path, {1, 1, 2, 3}, error);
    benchmark::DoNotOptimize(points.data());
    if (points.size() != static_cast<std::size_t>(kLines)) state.SkipWithError("points lost");
  }
}
BENCHMARK_TEMPLATE(BM_ImportMillionLines, DotValue)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ImportMillionLines, XyzValue)->Unit(benchmark::kMillisecond);

// The structured CSV import as the command runs it on a plain table: the
// dialect detected on the file's start, then every row read from the file
// in pieces and accounted for, the points' coordinates alone kept.
void BM_ImportMillionLinesCsvTable(benchmark::State& state) {
  const std::string& path = CsvPath();
  std::size_t count = 0;
  for (auto _ : state) {
    std::string error;
    bool whole = false;
    const std::string start = ReadFileStart(path, 1 << 20, whole, error);
    const CsvDialect dialect = DetectCsvDialect(std::string_view(start).substr(0, 1 << 16));
    ImportReport report;
    bool plain = true;
    const std::vector<XyzValue> points =
        CollectPlainCsvFromFile<XyzValue>(path, dialect, {1, 1, 2, 3}, plain, error, &report);
    if (!plain) state.SkipWithError("not a plain table");
    benchmark::DoNotOptimize(points.data());
    count = points.size();
  }
  if (count == 0) state.SkipWithError("no point read");
}
BENCHMARK(BM_ImportMillionLinesCsvTable)->Unit(benchmark::kMillisecond);

// The fields of the CSV, each a terminated string for strtod.
const std::vector<std::string>& Fields() {
  static const std::vector<std::string> fields = [] {
    std::vector<std::string> f;
    f.reserve(3 * kLines);
    char text[64];
    for (int i = 0; i < kLines; ++i) {
      std::snprintf(text, sizeof text, "%.6f", (i % 1000) * 0.125 + i * 1e-6);
      f.emplace_back(text);
      std::snprintf(text, sizeof text, "%.6f", (i % 777) * -0.5 - i * 1e-6);
      f.emplace_back(text);
      f.push_back(std::to_string(i));
    }
    return f;
  }();
  return fields;
}

void BM_ReadNumbers(benchmark::State& state) {
  Fields();  // made before the clock runs
  for (auto _ : state) {
    double sum = 0;
    for (const std::string& f : Fields()) sum += AsciiToDouble(f);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Fields().size()));
}
BENCHMARK(BM_ReadNumbers)->Unit(benchmark::kMillisecond);

// The peer: strtod in the "C" locale, as the reader must read.
void BM_StrtodNumbers(benchmark::State& state) {
  const locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  Fields();
  for (auto _ : state) {
    double sum = 0;
    for (const std::string& f : Fields()) sum += ::strtod_l(f.c_str(), nullptr, c);
    benchmark::DoNotOptimize(sum);
  }
  ::freelocale(c);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Fields().size()));
}
BENCHMARK(BM_StrtodNumbers)->Unit(benchmark::kMillisecond);

DocumentData& MillionPointDocument() {
  static DocumentData doc = [] {
    DocumentData d;
    auto s = std::make_unique<CPlotDot>(cmd::kRedPoints, cmd::kRoundPoints, source::kRead);
    s->spacingCheck = 0;
    for (int i = 0; i < kLines; ++i) s->AddValue(DotValue((i % 1000) * 0.125, (i % 777) * 0.5, i));
    d.series.push_back(std::move(s));
    return d;
  }();
  return doc;
}

void BM_ExportMillionPointsText(benchmark::State& state) {
  const DocumentData& doc = MillionPointDocument();
  for (auto _ : state) {
    const std::string text = BuildPointsText(doc, {}, PointsTextMode::File);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_ExportMillionPointsText)->Unit(benchmark::kMillisecond);

// The floor: the same numbers through snprintf into one buffer.
void BM_PrintfMillionPoints(benchmark::State& state) {
  const auto& values = MillionPointDocument().series.front()->Values();
  for (auto _ : state) {
    std::string out;
    out.reserve(values.size() * 24);
    char line[96];
    for (const DotValue& v : values) {
      const int n = std::snprintf(line, sizeof line, "%6.3f\t%6.3f\t%ld\r\n", v.x, v.y, static_cast<long>(v.z));
      out.append(line, static_cast<std::size_t>(n));
    }
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_PrintfMillionPoints)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tracemont
BENCHMARK_MAIN();
