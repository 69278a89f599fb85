// Tabulating 2*sin(u)+u^2/(1+abs(u))-exp(-u) over 1,000,000 points: the
// reference reader (reads the text at every point), the compiled form, and,
// when it is installed, muparser on the same formula. Prints nanoseconds per
// evaluation for each after the benchmark table, and the cost of a Bessel
// function of order 99999 beside the C library's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "formula/bessel.h"
#include "formula/formula_calc.h"

#if TM_HAVE_MUPARSER
#include <muParser.h>
#endif

namespace {

using tracemont::CFormulaCalc;

constexpr const char* kFormula = "2*sin(u)+u^2/(1+abs(u))-exp(-u)";
constexpr int kIntervals = 999'999;  // 1,000,000 points
constexpr double kUMin = -10.0;
constexpr double kUMax = 10.0;
// Both ends are sampled: i runs 0..kIntervals, so 999,999 intervals give 1,000,000 values, the
// divisor of every per-evaluation figure.
constexpr double kPoints = kIntervals + 1.0;

// A function-local static, so the figures outlive each benchmark and main can print them after the
// runs; a name keeps only its latest figure.
std::map<std::string, double>& NsPerEvaluation() {
  static std::map<std::string, double> figures;
  return figures;
}

// Times only the body with its own steady clock, summed over iterations; the division below
// assumes each pass of body evaluates all kPoints values.
template <typename Body>
void Measure(benchmark::State& state, const std::string& name, Body body) {
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    body();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  // A rate counter inverted: the library divides the evaluations by elapsed time and then inverts,
  // so it reports seconds per evaluation in the table.
  state.counters["ns/eval"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kPoints,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // For example, 10 iterations summing 0.5 s give 0.5e9 / (10 × 1,000,000) = 50 ns per evaluation.
  NsPerEvaluation()[name] = seconds * 1e9 / (static_cast<double>(state.iterations()) * kPoints);
}

// The evaluator and the result vector are made once, outside the timed body, so only the
// tabulation itself is measured.
void Tabulate(benchmark::State& state, CFormulaCalc::Engine engine, const std::string& name) {
  CFormulaCalc calc(engine);
  std::vector<double> values(kIntervals + 1);
  Measure(state, name, [&] {
    // A fresh copy of the text each pass, so every iteration starts from the same formula whatever
    // Tabulate does with its text argument.
    std::string text = kFormula;
    if (!calc.Tabulate(text, kUMin, kUMax, values, kIntervals, 0.0))
      state.SkipWithError("Tabulate failed");
    // Together with ClobberMemory this keeps the writes into values from being dropped as unused.
    benchmark::DoNotOptimize(values.data());
    benchmark::ClobberMemory();
  });
}

void BM_ReferenceReader(benchmark::State& state) {
  Tabulate(state, CFormulaCalc::Engine::kReference, "reference reader");
}
void BM_CompiledForm(benchmark::State& state) {
  Tabulate(state, CFormulaCalc::Engine::kCompiled, "compiled form");
}
BENCHMARK(BM_ReferenceReader)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_CompiledForm)->Unit(benchmark::kMillisecond)->MinTime(1.0);

#if TM_HAVE_MUPARSER
// muparser reads u through the pointer given to DefineVar, so assigning u before each Eval is how
// a point is chosen.
void BM_Muparser(benchmark::State& state) {
  mu::Parser parser;
  double u = 0.0;
  parser.DefineVar("u", &u);
  parser.SetExpr(kFormula);
  std::vector<double> values(kIntervals + 1);
  Measure(state, "muparser", [&] {
    for (int i = 0; i <= kIntervals; ++i) {
      // Multiplying before dividing: i = 0 gives -10, and i = 999,999 gives -10 + 20 × 999,999 /
      // 999,999 = 10 exactly.
      u = kUMin + (kUMax - kUMin) * i / kIntervals;
      values[static_cast<std::size_t>(i)] = parser.Eval();
    }
    benchmark::DoNotOptimize(values.data());
    benchmark::ClobberMemory();
  });
}
BENCHMARK(BM_Muparser)->Unit(benchmark::kMillisecond)->MinTime(1.0);
#endif

// besseljn(99999, x) at 200 points around its turning point: the C library
// (a recurrence through every order) beside the expansion the program uses.
constexpr int kBesselOrder = 99999;
constexpr int kBesselPoints = 200;

std::map<std::string, double>& NsPerBesselCall() {
  static std::map<std::string, double> figures;
  return figures;
}

template <typename F>
void BesselRun(benchmark::State& state, const std::string& name, F f) {
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    double sum = 0.0;
    // x runs from 90,000 to 90,000 + 350 × 199 = 159,650; the sum keeps every call from being
    // optimized away.
    for (int i = 0; i < kBesselPoints; ++i) sum += f(kBesselOrder, 90000.0 + 350.0 * i);
    benchmark::DoNotOptimize(sum);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  NsPerBesselCall()[name] =
      seconds * 1e9 / (static_cast<double>(state.iterations()) * kBesselPoints);
}

void BM_BesselJnLibrary(benchmark::State& state) {
  BesselRun(state, "C library jn", [](int n, double x) { return ::jn(n, x); });
}
void BM_BesselJnTracemont(benchmark::State& state) {
  BesselRun(state, "Tracemont", [](int n, double x) { return tracemont::BesselJn(n, x); });
}
BENCHMARK(BM_BesselJnLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BesselJnTracemont)->Unit(benchmark::kMillisecond);

// The two forms of the evaluator must give the same bits at every point.
bool FormsAgree() {
  CFormulaCalc reference(CFormulaCalc::Engine::kReference);
  CFormulaCalc compiled(CFormulaCalc::Engine::kCompiled);
  std::vector<double> a(kIntervals + 1);
  std::vector<double> b(kIntervals + 1);
  std::string textA = kFormula;
  std::string textB = kFormula;
  reference.Tabulate(textA, kUMin, kUMax, a, kIntervals, 0.0);
  compiled.Tabulate(textB, kUMin, kUMax, b, kIntervals, 0.0);
  return std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

}  // namespace

// Benchmarks run first and store their figures, which are printed afterwards; FormsAgree runs
// last, outside any timing.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\nTabulate of %s over %.0f points, ns per evaluation:\n", kFormula, kPoints);
  // These names must match those given to Measure; a benchmark filtered out or not built, such as
  // muparser without TM_HAVE_MUPARSER, prints "not run".
  for (const char* name : {"reference reader", "compiled form", "muparser"}) {
    const auto it = NsPerEvaluation().find(name);
    if (it != NsPerEvaluation().end())
      std::printf("  %-17s %8.1f\n", name, it->second);
    else
      std::printf("  %-17s %8s\n", name, "not run");
  }
  std::printf("compiled form and reference reader agree bit for bit: %s\n",
              FormsAgree() ? "yes" : "NO");
  std::printf("\nbesseljn(%d, x), ns per call:\n", kBesselOrder);
  for (const char* name : {"C library jn", "Tracemont"}) {
    const auto it = NsPerBesselCall().find(name);
    if (it != NsPerBesselCall().end()) std::printf("  %-17s %10.1f\n", name, it->second);
  }
  return 0;
}
