#include "acquire/digit_tracer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "acquire/curve_colour.h"
#include "base/colours.h"

namespace tracemont {

bool ColourClass::Accepts(Colour colour) const {
  const int channel[3] = {RedOf(colour), GreenOf(colour), BlueOf(colour)};
  for (int i = 0; i < 3; ++i)
    if (channel[i] < lower[i] || channel[i] > upper[i]) return false;
  const int r = std::clamp(rule, -3, 3);
  if (r == 0) return true;
  const int own = channel[std::abs(r) - 1];
  for (const int other : channel) {
    if (r > 0 && own < other) return false;
    if (r < 0 && own > other) return false;
  }
  return true;
}

ColourClass ColourClassOf(int colourCommand) {
  switch (colourCommand) {
    case cmd::kRedPoints: return {{64, 0, 0}, {255, 192, 192}, 1};
    case cmd::kGreenPoints: return {{0, 64, 0}, {192, 255, 192}, 2};
    case cmd::kBluePoints: return {{0, 0, 64}, {192, 192, 255}, 3};
    case cmd::kBrownPoints: return {{0, 64, 64}, {192, 255, 255}, -1};
    case cmd::kGrayPoints: return {{128, 128, 128}, {255, 255, 255}, 0};
    default: return {{0, 0, 0}, {128, 128, 128}, 0};
  }
}

ColourClass ExactColourClass(Colour colour) {
  const int r = RedOf(colour), g = GreenOf(colour), b = BlueOf(colour);
  return {{r, g, b}, {r, g, b}, 0};
}

CellSize StepToCells(int step, int dpiX, int dpiY) {
  const auto pixels = [step](int dpi) {
    const std::int64_t tenths = static_cast<std::int64_t>(dpi) * step / 10;  // truncates
    return static_cast<int>(std::llround(static_cast<double>(tenths) * 100.0 / 2540.0));
  };
  return {std::max(2, pixels(dpiX) / 2), std::max(2, pixels(dpiY) / 2)};
}

std::int64_t RoundedMean(std::int64_t sum, std::int64_t n) {
  const std::int64_t half = n / 2;
  return sum >= 0 ? (sum + half) / n : -((-sum + half) / n);
}

namespace {

// The first pixel from x on that is not pure white, x1 when none: the page
// of a graph, most of its pixels, is passed over four pixels at a time.
int NextNotWhite(const Colour* line, int x, int x1) {
  constexpr Colour kWhite = 0xFFFFFFu;
  for (; x + 4 <= x1; x += 4)
    if (((line[x] & line[x + 1] & line[x + 2] & line[x + 3]) & kWhite) != kWhite) break;
  while (x < x1 && (line[x] & kWhite) == kWhite) ++x;
  return x;
}

}  // namespace

DigitTracer::DigitTracer(const ColourClass& colours, CellSize cells)
    : colours_(colours), cells_{std::max(2, cells.width), std::max(2, cells.height)} {}

void DigitTracer::FreeDeleter::operator()(std::uint32_t* p) const { std::free(p); }

bool DigitTracer::Prepare(const PixelBuffer& picture, const PixelRect& search) {
  search_ = {std::min(search.left, search.right), std::min(search.top, search.bottom),
             std::max(search.left, search.right), std::max(search.top, search.bottom)};
  meanHits_ = 0;
  threshold_ = 1;
  slotOf_.reset();
  hit_.clear();
  columns_ = rows_ = 0;
  // Only the part of the search that the picture covers can hold hits, so
  // the grid is cut to it: beyond the picture's right and bottom, and before
  // its left and top by whole pairs of cells, so that the cells and the 2 x 2
  // blocks keep their places. Cells without hits never emit, so the points
  // stay the same, and a huge search costs no more than the picture.
  if (search_.right <= 0 || search_.bottom <= 0 || search_.left >= picture.width ||
      search_.top >= picture.height)
    return false;
  const auto pairsBefore = [](int edge, int cell) {
    return edge >= 0 ? std::int64_t{0} : (-static_cast<std::int64_t>(edge) / cell) / 2 * 2 * cell;
  };
  search_.left = static_cast<int>(search_.left + pairsBefore(search_.left, cells_.width));
  search_.top = static_cast<int>(search_.top + pairsBefore(search_.top, cells_.height));
  search_.right = std::min(search_.right, picture.width);
  search_.bottom = std::min(search_.bottom, picture.height);
  const std::int64_t columns = (static_cast<std::int64_t>(search_.right) - search_.left) / cells_.width + 2;
  const std::int64_t rows = (static_cast<std::int64_t>(search_.bottom) - search_.top) / cells_.height + 2;
  // A grid bigger than the picture's pixels could ever fill is a caller's
  // mistake; refuse it rather than allocate without bound.
  if (columns < 2 || rows < 2 || columns * rows > std::int64_t{1} << 28) return false;
  columns_ = static_cast<int>(columns);
  rows_ = static_cast<int>(rows);
  slotOf_.reset(static_cast<std::uint32_t*>(
      std::calloc(static_cast<std::size_t>(columns * rows), sizeof(std::uint32_t))));
  if (!slotOf_) throw std::bad_alloc();
  return true;
}

std::vector<Point> DigitTracer::Trace(const PixelBuffer& picture, const PixelRect& search,
                                      bool skipWhite) {
  std::vector<Point> out;
  if (!Prepare(picture, search)) return out;
  Count(picture, search_, skipWhite);
  Emit(out);
  return out;
}

std::vector<Point> DigitTracer::Trace(const PixelBuffer& picture, const PixelRect& search,
                                      bool skipWhite, CurvePixelTest& test) {
  std::vector<Point> out;
  if (!Prepare(picture, search)) return out;
  // Neighbouring pixels mostly share their colour: the test is asked only
  // when it changes.
  Colour last = ~0u;
  bool lastHit = false;
  Count(picture, search_, skipWhite, [&](Colour c) {
    if (c != last) {
      last = c;
      lastHit = test.Hit(c);
    }
    return lastHit;
  });
  Emit(out);
  return out;
}

template <class Hit>
void DigitTracer::Count(const PixelBuffer& picture, const PixelRect& search, bool skipWhite, Hit&& hit) {
  const int x0 = std::max(search.left, 0);
  const int x1 = std::min(search.right, picture.width);
  const int y0 = std::max(search.top, 0);
  const int y1 = std::min(search.bottom, picture.height);
  std::int64_t matching = 0;
  if (x0 < x1 && y0 < y1) {
    std::vector<int> columnOf(static_cast<std::size_t>(x1 - x0));
    for (int x = x0; x < x1; ++x) columnOf[x - x0] = std::min((x - search.left) / cells_.width, columns_ - 1);
    for (int y = y0; y < y1; ++y) {
      const int row = std::min((y - search.top) / cells_.height, rows_ - 1);
      const Colour* line = picture.pixels.data() + static_cast<std::size_t>(y) * picture.width;
      for (int x = x0; x < x1; ++x) {
        if (skipWhite) {
          x = NextNotWhite(line, x, x1);
          if (x == x1) break;
        }
        const Colour c = line[x] & 0xFFFFFFu;
        if (!hit(c)) continue;
        const int column = columnOf[x - x0];
        std::uint32_t& slot = slotOf_[static_cast<std::size_t>(row) * columns_ + column];
        if (slot == 0) {
          hit_.push_back({column, row, 0, 0, 0, 0, {}});
          slot = static_cast<std::uint32_t>(hit_.size());
        }
        TraceCell& cell = hit_[slot - 1];
        cell.sumX += x;
        cell.sumY += y;
        ++cell.hits;
        ++matching;
      }
    }
  }
  Summarise(matching);
}

void DigitTracer::Count(const PixelBuffer& picture, const PixelRect& search, bool skipWhite) {
  // The bounds are tested inline; the dominance rule only for pixels
  // inside them. Neighbouring pixels mostly share their colour (the page, a
  // line), so the class is asked only when it changes.
  const int rule = std::clamp(colours_.rule, -3, 3);
  const ColourClass& k = colours_;
  const auto accepts = [&](Colour c) {
    const int ch[3] = {static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                       static_cast<int>(c >> 16)};
    if (ch[0] < k.lower[0] || ch[0] > k.upper[0] || ch[1] < k.lower[1] || ch[1] > k.upper[1] ||
        ch[2] < k.lower[2] || ch[2] > k.upper[2])
      return false;
    return rule == 0 || k.Accepts(c);
  };
  Colour last = ~0u;
  bool lastHit = false;
  Count(picture, search, skipWhite, [&](Colour c) {
    if (c != last) {
      last = c;
      lastHit = accepts(c);
    }
    return lastHit;
  });
}

void DigitTracer::Summarise(std::int64_t matching) {
  // Each cell's mean is its exact sum divided once, rounded: a running
  // integer mean would drift towards the cell's top-left corner.
  std::int64_t occupied = 0;
  for (TraceCell& cell : hit_) {
    ++occupied;
    cell.count = cell.hits;
    cell.mean = {static_cast<int>(RoundedMean(cell.sumX, cell.hits)),
                 static_cast<int>(RoundedMean(cell.sumY, cell.hits))};
  }
  meanHits_ = occupied == 0 ? 0 : static_cast<int>(matching / occupied);
  threshold_ = std::max(1, (3 * meanHits_) / 4);
}

void DigitTracer::Emit(std::vector<Point>& out) {
  out.clear();
  slotOf_.reset();
  // Cells in the grid's column by column order.
  std::sort(hit_.begin(), hit_.end(), [](const TraceCell& a, const TraceCell& b) {
    return a.column != b.column ? a.column < b.column : a.row < b.row;
  });
  for (TraceCell& cell : hit_) {
    if (cell.count < threshold_) continue;
    out.push_back(cell.mean);
    cell.count = std::max(0, cell.count - threshold_);
  }
  // What the first pass left over, gathered in 2 x 2 blocks, again column by
  // column. The grid's last column and row never hold hits, so blocks at
  // the edge lose nothing.
  const std::int64_t blockRows = (rows_ + 1) / 2;
  const auto blockOf = [blockRows](const TraceCell& cell) {
    return static_cast<std::int64_t>(cell.column / 2) * blockRows + cell.row / 2;
  };
  std::erase_if(hit_, [](const TraceCell& cell) { return cell.count == 0; });
  std::stable_sort(hit_.begin(), hit_.end(),
                   [&](const TraceCell& a, const TraceCell& b) { return blockOf(a) < blockOf(b); });
  for (std::size_t i = 0; i < hit_.size();) {
    const std::int64_t block = blockOf(hit_[i]);
    std::int64_t sumX = 0, sumY = 0, weight = 0;
    for (; i < hit_.size() && blockOf(hit_[i]) == block; ++i) {
      const int w = hit_[i].count;
      sumX += static_cast<std::int64_t>(hit_[i].mean.x) * w;
      sumY += static_cast<std::int64_t>(hit_[i].mean.y) * w;
      weight += w;
    }
    if (weight < threshold_) continue;
    out.push_back({static_cast<int>(RoundedMean(sumX, weight)),
                   static_cast<int>(RoundedMean(sumY, weight))});
  }
}

}  // namespace tracemont
