/*
 * Reads and edits the fields of a function parameter vector by position, reading each stored
 * double as an integer through TruncToInt. IsValidParams guards the vector's length, and
 * DeleteSection checks it before changing the method block.
 */
#include "base/func_params.h"

#include "base/geometry.h"

namespace tracemont {

int StoredInt(double v) { return TruncToInt(v); }

bool IsValidParams(const FuncParams& p) {
  if (p.size() < kFuncHeaderSize) return false;
  const long long n = StoredInt(p[2]);
  // n is widened to long long so that n + 11 cannot overflow when [2] saturates at the int
  // maximum. Example: n = 8 needs 19 entries.
  return static_cast<long long>(p.size()) >= n + 11;
}

int MethodOf(const FuncParams& p) { return p.empty() ? 0 : StoredInt(p[0]); }
int DirectionOf(const FuncParams& p) { return p.size() < 2 ? 0 : StoredInt(p[1]); }

int PackText(const std::string& text, FuncParams& out) {
  out.push_back(static_cast<double>(text.size()));
  // Bytes pass through signed char, so 0xC0 is stored as -64; the & 0xFF in UnpackText restores
  // it.
  for (const char ch : text) out.push_back(static_cast<double>(static_cast<signed char>(ch)));
  return static_cast<int>(text.size()) + 1;
}

std::string UnpackText(const FuncParams& p, std::size_t at, int* length) {
  std::string text;
  const int stored = at < p.size() ? StoredInt(p[at]) : -1;
  if (length) *length = stored;
  if (stored < 0) return text;
  for (std::size_t i = 0; i < static_cast<std::size_t>(stored) && at + 1 + i < p.size(); ++i)
    text.push_back(static_cast<char>(StoredInt(p[at + 1 + i]) & 0xFF));
  return text;
}

bool DeleteSection(FuncParams& p, int i) {
  if (!IsValidParams(p) || MethodOf(p) != method::kSections) return false;
  // Each section takes four entries, so [2] = 12 gives three sections.
  const int sections = StoredInt(p[2]) / 4;
  if (sections < 2 || i < 0 || i >= sections) return false;
  const auto first =
      p.begin() + static_cast<std::ptrdiff_t>(kFuncHeaderSize + 4 * static_cast<std::size_t>(i));
  p.erase(first, first + 4);
  // [2] falls by the four removed entries, so IsValidParams still matches the shorter vector.
  p[2] -= 4;
  return true;
}

}  // namespace tracemont
