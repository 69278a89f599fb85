/*
 * Fits the two logistic forms as a straight line through linearised values, then evaluates and
 * describes the stored block. FitLogistic transforms each usable point and fits the line. It
 * stores the range, the form flag and the line's coefficients. EvalLogistic chooses the formula by
 * that flag, and DescribeLogistic formats it with the axis names.
 */
#include "approx/logistic.h"

#include <algorithm>
#include <cmath>

#include "base/string_ids.h"
#include "base/text.h"

namespace tracemont {
namespace {

constexpr int kBlockN = 9;

// Replaces every occurrence of the character `from`, so uppercase U and V anywhere in a loaded
// title are renamed.
std::string ReplaceAll(std::string text, char from, const std::string& to) {
  std::string out;
  for (const char ch : text) {
    if (ch == from)
      out += to;
    else
      out += ch;
  }
  return out;
}

}  // namespace

int FitLogistic(int id, FitTarget& target, const FitRange& range, const FitData& data) {
  if (data.Size() < 3 || !(range.vmax > range.vmin)) return target.StoreConstant();
  const bool second = id == method::kLogistic2;
  LineSums sums;
  for (std::size_t i = 0; i < data.Size(); ++i) {
    const double u = data.u[i];
    const double v = data.v[i];
    if (second) {
      // Form 51: ln(v - vmin) = a0 + a1 exp(-u), so the line is fitted in exp(-u); only values
      // above vmin have a logarithm, and vmax does not bound them.
      if (v > range.vmin) sums.Add(std::exp(-u), std::log(v - range.vmin));
    } else if (range.vmin < v && v < range.vmax) {
      // Form 50: (vmax - vmin) / (v - vmin) - 1 = exp(a0 + a1 u), so its logarithm is linear in u;
      // the value must lie strictly inside the range.
      sums.Add(u, std::log((range.vmax - range.vmin) / (v - range.vmin) - 1.0));
    }
  }
  const LineFit line = RegressLine(sums);
  target.SetN(kBlockN);
  // The array holds kBlockN + 1 entries, one more than the count set for the block; entry 0 is
  // sums.s0, which the block layout gives as the points used.
  const double block[kBlockN + 1] = {sums.s0,       range.umin, range.umax, range.vmin,
                                     range.vmax,    second ? 1.0 : 0.0,    line.a0,
                                     line.a1,       0.0,        0.0};
  return target.StoreBlock(block);
}

double EvalLogistic(const FuncParams& p, double u) {
  if (StoredInt(p[2]) < 7) return 0.0;
  const double* c = p.data() + kFuncHeaderSize;
  const double vmin = c[3];
  const double vmax = c[4];
  const double a0 = c[6];
  const double a1 = c[7];
  if (c[5] == 0.0) return vmin + (vmax - vmin) / (std::exp(a0 + a1 * u) + 1.0);
  if (c[5] == 1.0) return vmin + std::exp(a0 + a1 * std::exp(-u));
  return 0.0;
}

int DescribeLogistic(const FuncParams& p, std::vector<std::string>& rows, int mode) {
  const int n = StoredInt(p[2]);
  const double* c = p.data() + kFuncHeaderSize;
  if (mode == 0) {
    return AppendCoefficientRows(rows, 0, c, static_cast<std::size_t>(std::max(0, n)));
  }
  std::string text;
  if (n >= 7) {
    if (c[5] == 0.0)
      text = StrFormat(LoadStr(str::kLogistic1Title).c_str(), c[3], c[4] - c[3], c[6], c[7]);
    else if (c[5] == 1.0)
      text = StrFormat(LoadStr(str::kLogistic2Title).c_str(), c[3], c[6], -c[7]);
  }
  const bool reversed = DirectionOf(p) == 1;
  text = ReplaceAll(text, 'U', reversed ? "Y" : "X");
  // U is replaced before V; the inserted letters are X or Y, so the second pass never renames the
  // output of the first.
  text = ReplaceAll(text, 'V', reversed ? "X" : "Y");
  rows.push_back(text);
  // The second row is p[7], which mode 1 gives as the deviation.
  rows.push_back(FormatG(p[7]));
  return 2;
}

std::array<FunctionMethod, 2> LogisticMethods() {
  std::array<FunctionMethod, 2> entries;
  const int ids[] = {method::kLogistic1, method::kLogistic2};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    entries[i].id = ids[i];
    entries[i].pointwise = true;
    entries[i].evaluate = EvalLogistic;
    entries[i].describe = DescribeLogistic;
  }
  return entries;
}

}  // namespace tracemont
