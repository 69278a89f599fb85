// peer_muparser_tabulate FORMULA UMIN UMAX N [RUNS]: the peer of
// `tracemont-cli eval` Tabulate: muparser evaluates FORMULA of u at
// u = UMIN + (UMAX - UMIN) * i / N for i = 0..N, and each value is written
// with std::to_chars in the same "%.17g" form, comma-separated, into a
// buffer that goes to standard output in blocks. Prints to standard error
// the best run in nanoseconds per value.
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <muParser.h>

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: peer_muparser_tabulate FORMULA UMIN UMAX N [RUNS]\n");
    return 2;
  }
  const double uMin = std::atof(argv[2]);
  const double uMax = std::atof(argv[3]);
  const long n = std::atol(argv[4]);
  const int runs = argc > 5 ? std::atoi(argv[5]) : 3;
  mu::Parser parser;
  double u = 0.0;
  parser.DefineVar("u", &u);
  parser.SetExpr(argv[1]);
  constexpr std::size_t kBlock = 1 << 16;
  std::vector<char> block(kBlock + 64);
  double best = -1;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    std::size_t used = 0;
    for (long i = 0; i <= n; ++i) {
      u = uMin + (uMax - uMin) * static_cast<double>(i) / static_cast<double>(n);
      const double v = parser.Eval();
      if (i > 0) block[used++] = ',';
      used = static_cast<std::size_t>(
          std::to_chars(block.data() + used, block.data() + block.size(), v, std::chars_format::general, 17).ptr -
          block.data());
      if (used >= kBlock) {
        std::fwrite(block.data(), 1, used, stdout);
        used = 0;
      }
    }
    std::fwrite(block.data(), 1, used, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (best < 0 || took < best) best = took;
  }
  std::fprintf(stderr, "%.1f\n", best * 1e9 / static_cast<double>(n + 1));
  return 0;
}
