/*
 * Holds the method table, a fixed array with one optional slot per method id, plus two helpers
 * that method entries share: an even sampler over an evaluate function and the builder of
 * coefficient rows for descriptions. Ids outside the array are ignored on registration and looked
 * up as null.
 */
#include "base/function_method.h"

#include "base/text.h"
#include "base/work_limit.h"

namespace tracemont {

void MethodTable::Register(const FunctionMethod& entry) {
  if (entry.id < 0 || entry.id > method::kLargestId) return;
  entries_[static_cast<std::size_t>(entry.id)] = entry;
}

const FunctionMethod* MethodTable::Find(int id) const {
  if (id < 0 || id > method::kLargestId) return nullptr;
  const auto& slot = entries_[static_cast<std::size_t>(id)];
  return slot ? &*slot : nullptr;
}

int SampleEvenly(const FuncParams& p, double (*evaluate)(const FuncParams&, double), double ua,
                 double ub, int samples, std::vector<DotValue>& curve) {
  if (samples <= 0 || !evaluate) return 0;
  const bool reversed = DirectionOf(p) == 1;
  curve.reserve(curve.size() + static_cast<std::size_t>(samples));
  for (int k = 0; k < samples; ++k) {
    // A plug-in's evaluation may be slow: a painter in a hurry may stop it.
    if (k % 64 == 63 && !MayContinue()) {
      curve.clear();
      return 0;
    }
    // Example: ua = 0, ub = 1 and S = 5 give u = 0, 0.25, 0.5, 0.75, 1. The S = 1 case avoids
    // dividing by zero.
    const double u = samples == 1 ? ua : ua + (ub - ua) * k / (samples - 1);
    const double v = evaluate(p, u);
    curve.push_back(reversed ? DotValue(v, u, 0.0) : DotValue(u, v, 0.0));
  }
  // The count is curve's whole size, so it includes any points curve held before the call.
  return static_cast<int>(curve.size());
}

int AppendCoefficientRows(std::vector<std::string>& rows, int firstLabel, const double* values,
                          std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    rows.push_back(StrFormat("%d", firstLabel + static_cast<int>(i)));
    rows.push_back(FormatG(values[i]));
  }
  return static_cast<int>(rows.size());
}

}  // namespace tracemont
