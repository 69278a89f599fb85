#include "acquire/axes_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <numeric>

#include "base/number_text.h"
#include "base/text.h"

namespace tracemont {
namespace {

// Ink of a pixel: 255 minus its luma. Lines and text are "dark" from a
// middle grey on; tick marks, thin and often shared by two columns, count
// from a lighter one.
constexpr int kDarkInk = 96;
constexpr int kTickInk = 80;
constexpr int kLightLineInk = 32;
// A panel behind the plot (a light, even grey) is inked from here up to a
// light line.
constexpr int kPanelInk = 8;
// Tick marks are at most this long and this wide.
constexpr int kMaxTickLength = 30;
constexpr int kMaxTickWidth = 4;

class InkMap {
 public:
  explicit InkMap(const PixelBuffer& picture) : width_(picture.width), height_(picture.height) {
    ink_.resize(picture.pixels.size());
    for (std::size_t i = 0; i < ink_.size(); ++i) {
      const Colour c = picture.pixels[i];
      const int luma = (299 * RedOf(c) + 587 * GreenOf(c) + 114 * BlueOf(c) + 500) / 1000;
      ink_[i] = static_cast<std::uint8_t>(255 - luma);
    }
  }
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  int Ink(int x, int y) const {
    return Inside(x, y) ? ink_[static_cast<std::size_t>(y) * width_ + x] : 0;
  }
  bool Dark(int x, int y, int level = kDarkInk) const { return Ink(x, y) >= level; }

 private:
  int width_;
  int height_;
  std::vector<std::uint8_t> ink_;
};

// The longest run of dark pixels along a row (or column), gaps of one pixel
// bridged (a dashed or anti-aliased line stays one run).
struct Run {
  int start = 0;
  int end = 0;  // excluded
  int Length() const { return end - start; }
};

template <typename DarkAt>
Run LongestRun(int count, DarkAt dark) {
  Run best, current;
  int lastDark = -10;
  for (int i = 0; i < count; ++i) {
    if (!dark(i)) continue;
    if (i - lastDark > 2) current.start = i;
    current.end = i + 1;
    lastDark = i;
    if (current.Length() > best.Length()) best = current;
  }
  return best;
}

// A long straight line: the rows (or columns) it covers across and its
// extent along.
struct Line {
  int first = 0;  // across, included
  int last = 0;   // across, included
  int from = 0;   // along, included
  int to = 0;     // along, excluded
};

// The lines among the rows (vertical: columns) whose longest run reaches
// most of the longest one; neighbouring rows form one line. `level` is the
// least ink of a line's pixels.
std::vector<Line> LongLines(const InkMap& ink, bool vertical, int level) {
  const int across = vertical ? ink.Width() : ink.Height();
  const int along = vertical ? ink.Height() : ink.Width();
  std::vector<Run> runs(static_cast<std::size_t>(across));
  int longest = 0;
  for (int i = 0; i < across; ++i) {
    runs[static_cast<std::size_t>(i)] = LongestRun(
        along, [&](int j) { return vertical ? ink.Dark(i, j, level) : ink.Dark(j, i, level); });
    longest = std::max(longest, runs[static_cast<std::size_t>(i)].Length());
  }
  std::vector<Line> lines;
  const int needed = std::max(along / 5, (longest * 3 + 4) / 5);
  if (longest < 20) return lines;
  for (int i = 0; i < across; ++i) {
    const Run& r = runs[static_cast<std::size_t>(i)];
    if (r.Length() < needed) continue;
    if (!lines.empty() && lines.back().last == i - 1 && r.start < lines.back().to &&
        r.end > lines.back().from) {
      Line& l = lines.back();
      l.last = i;
      l.from = std::min(l.from, r.start);
      l.to = std::max(l.to, r.end);
    } else {
      lines.push_back({i, i, r.start, r.end});
    }
  }
  return lines;
}

// A tick mark on one side of an axis line.
struct Tick {
  double at = 0.0;  // along the axis
  int length = 0;
};

// Tick marks along a line, on the side away from the plot (outward) or
// towards it. `alongAt(j, d)` is the ink at position j along the line and
// distance d (1, 2, ...) from it on that side.
template <typename InkAt>
std::vector<Tick> FindTicks(const Line& line, int skipFrom, int skipTo, InkAt inkAt) {
  std::vector<Tick> ticks;
  std::vector<int> lengths(static_cast<std::size_t>(line.to - line.from), 0);
  for (int j = line.from; j < line.to; ++j) {
    int d = 1;
    while (d <= kMaxTickLength + 1 && inkAt(j, d) >= kTickInk) ++d;
    lengths[static_cast<std::size_t>(j - line.from)] = d - 1;
  }
  for (int j = line.from; j < line.to;) {
    if (lengths[static_cast<std::size_t>(j - line.from)] < 2) {
      ++j;
      continue;
    }
    int end = j;
    int length = 0;
    while (end < line.to && lengths[static_cast<std::size_t>(end - line.from)] >= 2) {
      length = std::max(length, lengths[static_cast<std::size_t>(end - line.from)]);
      ++end;
    }
    const bool nearEnd = end > skipFrom && j < skipTo;
    if (!nearEnd && end - j <= kMaxTickWidth && length <= kMaxTickLength) {
      // The ink over the tick's length, column by column (one column a
      // little lighter when the tick sits between two): the centre of
      // mass is the tick's place to a fraction of a pixel. The columns
      // beside it count too, for the part of a thin tick they carry.
      double mass = 0, moment = 0;
      for (int k = j - 1; k <= end; ++k) {
        if (k < line.from || k >= line.to) continue;
        double column = 0;
        for (int d = 1; d <= length; ++d) column += inkAt(k, d);
        mass += column;
        moment += column * (k + 0.5);
      }
      if (mass > 0) ticks.push_back({moment / mass, length});
    }
    j = end;
  }
  return ticks;
}

// A group of dark pixels joined by their sides or corners.
struct Blob {
  PixelBox box;
  int count = 0;
};

std::vector<Blob> Blobs(const InkMap& ink, const PixelBox& area) {
  std::vector<Blob> blobs;
  const int w = area.Width(), h = area.Height();
  if (w <= 0 || h <= 0) return blobs;
  std::vector<std::uint8_t> seen(static_cast<std::size_t>(w) * h, 0);
  std::vector<std::pair<int, int>> stack;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      std::uint8_t& s = seen[static_cast<std::size_t>(y - area.top) * w + (x - area.left)];
      if (s || !ink.Dark(x, y)) continue;
      s = 1;
      Blob blob{{x, y, x + 1, y + 1}, 0};
      stack.assign(1, {x, y});
      while (!stack.empty()) {
        const auto [cx, cy] = stack.back();
        stack.pop_back();
        ++blob.count;
        blob.box.left = std::min(blob.box.left, cx);
        blob.box.right = std::max(blob.box.right, cx + 1);
        blob.box.top = std::min(blob.box.top, cy);
        blob.box.bottom = std::max(blob.box.bottom, cy + 1);
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = cx + dx, ny = cy + dy;
            if (nx < area.left || ny < area.top || nx >= area.right || ny >= area.bottom) continue;
            std::uint8_t& n = seen[static_cast<std::size_t>(ny - area.top) * w + (nx - area.left)];
            if (n || !ink.Dark(nx, ny)) continue;
            n = 1;
            stack.push_back({nx, ny});
          }
      }
      blobs.push_back(blob);
    }
  return blobs;
}

PixelBox Unite(const PixelBox& a, const PixelBox& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

// The blobs of a label, in reading order.
struct LabelBlobs {
  PixelBox box;
  std::vector<Blob> parts;
};

// Spans covered by blobs across the axis; the first stretch of them next
// to the axis (gaps up to `gap`) is the labels' row (column). Only blobs
// beside the axis' extent (`anchor`) find the stretch, so that the labels
// of the other axis, near the corner, do not; every blob within it is kept.
// `lo`/`hi` give a blob's span across; `fromHigh` goes from high values
// down (labels left of the Y axis).
template <typename Anchor, typename Lo, typename Hi>
std::vector<Blob> NearestStretch(const std::vector<Blob>& blobs, Anchor anchor, Lo lo, Hi hi,
                                 bool fromHigh, int gap) {
  std::vector<std::pair<int, int>> spans;
  for (const Blob& b : blobs)
    if (anchor(b)) spans.push_back({lo(b), hi(b)});
  if (spans.empty()) return {};
  int start = 0, end = 0;
  if (fromHigh) {
    std::sort(spans.begin(), spans.end(),
              [](const auto& a, const auto& b) { return a.second > b.second; });
    start = spans.front().first;
    end = spans.front().second;
    for (const auto& s : spans) {
      if (s.second < start - gap) break;
      start = std::min(start, s.first);
    }
  } else {
    std::sort(spans.begin(), spans.end());
    start = spans.front().first;
    end = spans.front().second;
    for (const auto& s : spans) {
      if (s.first > end + gap) break;
      end = std::max(end, s.second);
    }
  }
  // Signs and points beyond the digits' far edge belong to the labels.
  std::vector<std::pair<int, int>> all;
  for (const Blob& b : blobs) all.push_back({lo(b), hi(b)});
  if (fromHigh) {
    std::sort(all.begin(), all.end(),
              [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& s : all)
      if (s.second <= end && s.second >= start - gap) start = std::min(start, s.first);
  } else {
    std::sort(all.begin(), all.end());
    for (const auto& s : all)
      if (s.first >= start && s.first <= end + gap) end = std::max(end, s.second);
  }
  std::vector<Blob> kept;
  for (const Blob& b : blobs)
    if (lo(b) >= start && hi(b) <= end) kept.push_back(b);
  return kept;
}

// Blobs joined into labels: side by side along a row (X labels) with gaps
// below `gap`, or overlapping across a column (Y labels).
std::vector<LabelBlobs> JoinLabels(std::vector<Blob> blobs, bool stacked, int gap) {
  std::vector<LabelBlobs> labels;
  if (stacked) {
    std::sort(blobs.begin(), blobs.end(),
              [](const Blob& a, const Blob& b) { return a.box.top < b.box.top; });
    for (const Blob& b : blobs) {
      if (!labels.empty() && b.box.top <= labels.back().box.bottom) {
        labels.back().box = Unite(labels.back().box, b.box);
        labels.back().parts.push_back(b);
      } else {
        labels.push_back({b.box, {b}});
      }
    }
  } else {
    std::sort(blobs.begin(), blobs.end(),
              [](const Blob& a, const Blob& b) { return a.box.left < b.box.left; });
    for (const Blob& b : blobs) {
      if (!labels.empty() && b.box.left - labels.back().box.right <= gap) {
        labels.back().box = Unite(labels.back().box, b.box);
        labels.back().parts.push_back(b);
      } else {
        labels.push_back({b.box, {b}});
      }
    }
  }
  for (LabelBlobs& l : labels)
    std::sort(l.parts.begin(), l.parts.end(),
              [](const Blob& a, const Blob& b) { return a.box.left < b.box.left; });
  return labels;
}

// The pixels of a box as a grey picture for the reader: the text enlarged
// to about 40 pixels high (smoothly), with a white margin.
GreyImage GreyOf(const InkMap& ink, const PixelBox& box) {
  constexpr int kPad = 2, kMargin = 10;
  const PixelBox b{box.left - kPad, box.top - kPad, box.right + kPad, box.bottom + kPad};
  const double scale = std::clamp(40.0 / std::max(1, box.Height()), 1.0, 6.0);
  GreyImage g;
  g.width = static_cast<int>(std::lround(b.Width() * scale)) + 2 * kMargin;
  g.height = static_cast<int>(std::lround(b.Height() * scale)) + 2 * kMargin;
  g.pixels.assign(static_cast<std::size_t>(g.width) * g.height, 255);
  for (int y = kMargin; y < g.height - kMargin; ++y)
    for (int x = kMargin; x < g.width - kMargin; ++x) {
      const double sx = b.left + (x - kMargin + 0.5) / scale - 0.5;
      const double sy = b.top + (y - kMargin + 0.5) / scale - 0.5;
      const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
      const double fx = sx - x0, fy = sy - y0;
      const double v = (1 - fy) * ((1 - fx) * ink.Ink(x0, y0) + fx * ink.Ink(x0 + 1, y0)) +
                       fy * ((1 - fx) * ink.Ink(x0, y0 + 1) + fx * ink.Ink(x0 + 1, y0 + 1));
      g.pixels[static_cast<std::size_t>(y) * g.width + x] =
          static_cast<std::uint8_t>(std::lround(255 - v));
    }
  return g;
}

PixelBox BoxOf(const std::vector<const Blob*>& parts) {
  PixelBox box = parts.front()->box;
  for (const Blob* p : parts) box = Unite(box, p->box);
  return box;
}

// Reads a run of characters. A leading minus (a short, filled bar at mid
// height) is told by its shape: readers often drop a lone dash.
std::string ReadPart(const InkMap& ink, const std::vector<const Blob*>& parts, TextReader& reader) {
  if (parts.empty()) return {};
  const PixelBox all = BoxOf(parts);
  const Blob& first = *parts.front();
  const int w = first.box.Width(), h = first.box.Height();
  const double middle = (first.box.top + first.box.bottom) / 2.0 - all.top;
  const bool minus = parts.size() >= 2 && w >= 2 * h && h <= std::max(2, all.Height() * 3 / 10) &&
                     first.count * 10 >= w * h * 7 && middle > 0.2 * all.Height() &&
                     middle < 0.8 * all.Height();
  if (!minus) return reader.ReadLine(GreyOf(ink, all));
  const std::vector<const Blob*> rest(parts.begin() + 1, parts.end());
  return "-" + reader.ReadLine(GreyOf(ink, BoxOf(rest)));
}

// Reads a label; a raised, later part (an exponent) is read on its own and
// joined with "^".
std::string ReadLabel(const InkMap& ink, const LabelBlobs& label, TextReader& reader) {
  const int height = label.box.Height();
  const int bottom = label.box.bottom;
  std::vector<const Blob*> base, raised;
  int baseRight = std::numeric_limits<int>::min();
  for (const Blob& b : label.parts) {
    // Raised: ends in the upper part of the label and comes after some of
    // the base (a leading minus sits high too, but first).
    const bool high = b.box.bottom <= bottom - height / 3;
    if (high && baseRight != std::numeric_limits<int>::min() && b.box.left >= baseRight - 1)
      raised.push_back(&b);
    else if (raised.empty()) {
      base.push_back(&b);
      if (b.box.bottom > bottom - height / 3) baseRight = std::max(baseRight, b.box.right);
    } else {
      raised.push_back(&b);
    }
  }
  if (raised.empty() || base.empty()) {
    std::vector<const Blob*> all;
    for (const Blob& b : label.parts) all.push_back(&b);
    return ReadPart(ink, all, reader);
  }
  return ReadPart(ink, base, reader) + "^" + ReadPart(ink, raised, reader);
}

// The tick a label belongs to: the nearest within reach of its middle
// (the longer of two as near).
std::optional<double> TickOf(const std::vector<Tick>& ticks, double middle, double reach) {
  const Tick* best = nullptr;
  for (const Tick& t : ticks) {
    const double d = std::abs(t.at - middle);
    if (d > reach) continue;
    const double bestD = best ? std::abs(best->at - middle) : 0.0;
    if (!best || d < bestD - 0.5 || (d <= bestD + 0.5 && t.length > best->length)) best = &t;
  }
  if (!best) return std::nullopt;
  return best->at;
}

int Median(std::vector<int> values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// Everything of one axis once its line is known. `horizontal`: the X axis
// (labels below), else the Y axis (labels left). `grid`: where a panel's
// grid lines cross the axis, which stand for its ticks when it has none.
void ReadAxis(const InkMap& ink, const Line& line, bool horizontal, const std::vector<Line>& across,
              TextReader& reader, AxisReading& out, const std::vector<double>& grid = {}) {
  out.found = true;
  out.line = (line.first + line.last + 1) / 2.0;
  out.from = line.from;
  out.to = line.to;
  // Ticks on both sides; the side with more of them is the axis' own
  // (outward in most programs, inward in some). The other axis' line
  // at the end is no tick.
  const auto outward = [&](int j, int d) {
    return horizontal ? ink.Ink(j, line.last + d) : ink.Ink(line.first - d, j);
  };
  const auto inward = [&](int j, int d) {
    return horizontal ? ink.Ink(j, line.first - d) : ink.Ink(line.last + d, j);
  };
  // Lines across this one where they meet it (the other axis, the far
  // side of a box) hide the ticks at the ends: their middles stand for
  // them.
  std::vector<Tick> crossings;
  int skipFrom = line.from - 10, skipTo = line.from - 10;
  for (const Line& c : across) {
    const double middle = (c.first + c.last + 1) / 2.0;
    const bool meets = c.from <= line.last + 3 && c.to >= line.first - 3;
    if (!meets || middle < line.from - 3 || middle > line.to + 3) continue;
    crossings.push_back({middle, kMaxTickLength + 1});
    if (&c == &across.front()) {
      skipFrom = c.first - 3;
      skipTo = c.last + 4;
    }
  }
  std::vector<Tick> out1 = FindTicks(line, skipFrom, skipTo, outward);
  std::vector<Tick> in1 = FindTicks(line, skipFrom, skipTo, inward);
  std::vector<Tick> ticks = in1.size() > out1.size() + 1 ? in1 : out1;
  for (const Tick& c : crossings) {
    // Ticks within the crossing line are the line itself.
    std::erase_if(ticks, [&](const Tick& t) { return std::abs(t.at - c.at) < 3.0; });
    ticks.push_back(c);
  }
  // An axis without tick marks but the lines that cross it (office charts
  // and some styles leave them out) takes a panel's grid lines for them,
  // and places its other labels by their middles.
  const bool noMarks = ticks.size() == crossings.size();
  if (noMarks)
    for (const double at : grid)
      if (std::none_of(ticks.begin(), ticks.end(), [&](const Tick& t) { return std::abs(t.at - at) < 3.0; }))
        ticks.push_back({at, kMaxTickLength + 1});
  std::sort(ticks.begin(), ticks.end(), [](const Tick& a, const Tick& b) { return a.at < b.at; });
  for (const Tick& t : ticks) out.ticks.push_back(t.at);
  // The length most inward ticks have (a curve that ends on the axis is
  // no tick of that length).
  if (in1.size() >= 3) {
    std::vector<int> lengths;
    for (const Tick& t : in1) lengths.push_back(t.length);
    out.inwardTicks = Median(lengths);
  }
  int outwardLength = 0;
  for (const Tick& t : out1) outwardLength = std::max(outwardLength, t.length);

  // The labels: the first row (column) of blobs beyond the ticks. Text
  // keeps a little space from them; a curve ending on the axis does not.
  const int margin = (horizontal ? ink.Width() : ink.Height()) / 12;
  constexpr int kClear = 2;
  PixelBox band;
  if (horizontal) {
    band = {line.from - margin, line.last + 1 + outwardLength + kClear, line.to + margin,
            ink.Height()};
  } else {
    band = {0, line.from - margin, line.first - outwardLength - kClear, line.to + margin};
  }
  band = {std::max(0, band.left), std::max(0, band.top), std::min(ink.Width(), band.right),
          std::min(ink.Height(), band.bottom)};
  std::vector<Blob> blobs;
  for (const Blob& b : Blobs(ink, band)) {
    // Lines (a frame, the plot's edge) are no text.
    if (b.box.Width() > ink.Width() / 4 || b.box.Height() > ink.Height() / 4) continue;
    blobs.push_back(b);
  }
  if (blobs.empty()) {
    out.problem = horizontal ? "No tick labels were found below the X axis."
                             : "No tick labels were found left of the Y axis.";
    return;
  }
  std::vector<int> heights;
  for (const Blob& b : blobs) heights.push_back(b.box.Height());
  const int textHeight = std::max(4, Median(heights));
  // Digits find the labels' row; points, signs and specks do not.
  const auto beside = [&](const Blob& b) {
    if (b.box.Height() < std::max(3, textHeight / 2)) return false;
    return horizontal ? b.box.right > line.from && b.box.left < line.to
                      : b.box.bottom > line.from && b.box.top < line.to;
  };
  std::vector<Blob> nearest =
      horizontal
          ? NearestStretch(
                blobs, beside, [](const Blob& b) { return b.box.top; },
                [](const Blob& b) { return b.box.bottom; }, false, 1)
          : NearestStretch(
                blobs, beside, [](const Blob& b) { return b.box.left; },
                [](const Blob& b) { return b.box.right; }, true, std::max(3, textHeight * 2 / 3));
  const std::vector<LabelBlobs> labels =
      JoinLabels(std::move(nearest), !horizontal, std::max(2, textHeight / 2));


  std::vector<std::pair<double, double>> read;
  for (const LabelBlobs& l : labels) {
    const double middle =
        horizontal ? (l.box.left + l.box.right) / 2.0 : (l.box.top + l.box.bottom) / 2.0;
    const double reach = std::max(3.0, 0.3 * (horizontal ? l.box.Width() : l.box.Height()));
    std::optional<double> at = TickOf(ticks, middle, reach);
    if (!at && noMarks) at = middle;
    if (!at) continue;
    TickLabel label;
    label.at = *at;
    label.box = l.box;
    label.text = ReadLabel(ink, l, reader);
    label.value = ParseTickLabel(label.text);
    out.labels.push_back(label);
  }
  std::vector<std::size_t> valued;
  for (std::size_t i = 0; i < out.labels.size(); ++i) {
    if (!out.labels[i].value) continue;
    valued.push_back(i);
    read.push_back({out.labels[i].at, *out.labels[i].value});
  }
  const AxisFit fit = FitAxisMap(read, out.ticks);
  for (std::size_t k = 0; k < valued.size(); ++k) out.labels[valued[k]].used = fit.used[k];
  out.map = fit.map;
  out.worst = fit.worst;
  if (!out.map) {
    const char* axis = horizontal ? "X" : "Y";
    out.problem = read.size() < 2
                      ? StrFormat("Fewer than two tick labels of the %s axis could be read.", axis)
                      : StrFormat("The tick labels read on the %s axis do not agree.", axis);
  }
}

std::string Normalised(std::string_view text) {
  std::string s;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // The typographic minus and dashes (U+2212, U+2013, U+2014) and the
    // multiplication sign (U+00D7).
    if (byte == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x88 &&
        static_cast<unsigned char>(text[i + 2]) == 0x92) {
      s += '-';
      i += 2;
    } else if (byte == 0xE2 && i + 2 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(text[i + 2]) == 0x93 ||
                static_cast<unsigned char>(text[i + 2]) == 0x94)) {
      s += '-';
      i += 2;
    } else if (byte == 0xC3 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) == 0x97) {
      s += 'x';
      ++i;
    } else if (text[i] == ' ' || text[i] == '\t' || text[i] == '\n') {
      continue;
    } else if (text[i] == 'O' || text[i] == 'o') {
      s += '0';
    } else if (text[i] == 'l' || text[i] == 'I' || text[i] == '|') {
      s += '1';
    } else if (text[i] == 'X' || text[i] == '*') {
      s += 'x';
    } else {
      s += text[i];
    }
  }
  return s;
}

// A plain number: sign, digits with a point, an exponent; all of the text.
std::optional<double> PlainNumber(std::string s) {
  if (s.empty()) return std::nullopt;
  // Thousands separated by commas, else a decimal comma.
  const std::size_t comma = s.find(',');
  if (comma != std::string::npos) {
    bool thousands = s.find('.') == std::string::npos;
    std::size_t digits = 0;
    for (std::size_t i = s.size(); i-- > 0;) {
      if (s[i] == ',') {
        thousands = thousands && digits == 3;
        digits = 0;
      } else {
        ++digits;
      }
    }
    const bool several = s.find(',', comma + 1) != std::string::npos;
    if (thousands && (several || s.size() - comma - 1 == 3) && comma > 0 && comma <= 4) {
      s.erase(std::remove(s.begin(), s.end(), ','), s.end());
    } else if (!several) {
      s[comma] = '.';
    } else {
      return std::nullopt;
    }
  }
  std::size_t i = 0;
  if (s[i] == '-' || s[i] == '+') ++i;
  bool digits = false;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, digits = true;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, digits = true;
  }
  if (!digits) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    bool exponent = false;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, exponent = true;
    if (!exponent) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  const double v = AsciiToDouble(s.c_str());
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

std::optional<double> ParseTickLabel(std::string_view text) {
  const std::string s = Normalised(text);
  const std::size_t caret = s.find('^');
  if (caret == std::string::npos) return PlainNumber(s);
  const std::optional<double> exponent = PlainNumber(s.substr(caret + 1));
  std::string base = s.substr(0, caret);
  if (!exponent || base.empty()) return std::nullopt;
  // "10^n" and "m x 10^n"; else a plain power.
  double mantissa = 1.0;
  if (base.size() >= 2 && base.compare(base.size() - 2, 2, "10") == 0 &&
      (base.size() == 2 || base[base.size() - 3] == 'x' || (base.size() == 3 && base[0] == '-'))) {
    if (base.size() == 3 && base[0] == '-') {
      mantissa = -1.0;
    } else if (base.size() > 2) {
      const std::optional<double> m = PlainNumber(base.substr(0, base.size() - 3));
      if (!m) return std::nullopt;
      mantissa = *m;
    }
    const double v = mantissa * std::pow(10.0, *exponent);
    if (!std::isfinite(v)) return std::nullopt;
    return v;
  }
  const std::optional<double> b = PlainNumber(base);
  if (!b) return std::nullopt;
  const double v = std::pow(*b, *exponent);
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

AxisFit FitAxisMap(const std::vector<std::pair<double, double>>& ticks,
                   const std::vector<double>& allTicks) {
  AxisFit fit;
  fit.used.assign(ticks.size(), false);
  const std::size_t n = ticks.size();
  if (n < 2) return fit;
  // How far a tick may lie from the map: a pixel and a half, or a little
  // of the spacing of the ticks on large pictures.
  std::vector<double> places;
  for (const auto& t : ticks) places.push_back(t.first);
  std::sort(places.begin(), places.end());
  std::vector<double> gaps;
  for (std::size_t i = 1; i < places.size(); ++i)
    if (places[i] > places[i - 1]) gaps.push_back(places[i] - places[i - 1]);
  std::sort(gaps.begin(), gaps.end());
  const double spacing = gaps.empty() ? 0.0 : gaps[gaps.size() / 2];
  const double tolerance = std::max(1.5, 0.02 * spacing);

  const auto agreeing = [&](const AxisMap& map) {
    std::vector<bool> used(n, false);
    double sum = 0;
    int count = 0;
    for (std::size_t k = 0; k < n; ++k) {
      const std::optional<double> p = map.Pixel(ticks[k].second);
      if (!p) continue;
      const double d = std::abs(*p - ticks[k].first);
      if (d > tolerance) continue;
      used[k] = true;
      sum += d;
      ++count;
    }
    return std::make_tuple(count, sum, used);
  };
  // The best map of each kind: most agreeing ticks, then the least sum of
  // their distances.
  struct Candidate {
    int count = 0;
    double sum = 0;
    std::optional<AxisMap> map;
    std::vector<bool> used;
  };
  std::array<Candidate, 2> kinds;
  for (const bool logarithmic : {false, true})
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = i + 1; j < n; ++j) {
        const AxisMapResult through = AxisThrough(ticks[i].first, ticks[i].second, ticks[j].first,
                                                  ticks[j].second, logarithmic);
        if (!through.map) continue;
        auto [count, sum, used] = agreeing(*through.map);
        Candidate& c = kinds[logarithmic ? 1 : 0];
        if (count > c.count || (count == c.count && sum < c.sum - 1e-9))
          c = {count, sum, through.map, used};
      }
  // A tie (two labels fit either map) goes to the logarithmic map when the
  // ticks between the outer ones are spaced unevenly, as a logarithmic
  // axis' minor ticks are; else to the linear one.
  const Candidate& linear = kinds[0];
  const Candidate& log = kinds[1];
  bool takeLog = log.map && (log.count > linear.count ||
                             (log.count == linear.count && log.sum < linear.sum - 1e-9));
  if (log.map && log.count == linear.count && std::abs(log.sum - linear.sum) <= 1e-9) {
    std::vector<double> sorted = allTicks;
    std::sort(sorted.begin(), sorted.end());
    std::vector<double> inner;
    for (std::size_t i = 2; i + 1 < sorted.size(); ++i)
      if (sorted[i] - sorted[i - 1] > 0.5) inner.push_back(sorted[i] - sorted[i - 1]);
    if (inner.size() >= 3) {
      const auto [low, high] = std::minmax_element(inner.begin(), inner.end());
      takeLog = *high >= 2 * *low;
    }
  }
  const Candidate& chosen = takeLog ? log : linear;
  const int bestCount = chosen.count;
  const std::optional<AxisMap>& best = chosen.map;
  const std::vector<bool>& bestUsed = chosen.used;
  if (!best || bestCount < 2 || 2 * static_cast<std::size_t>(bestCount) < n) return fit;
  // Least squares of the warped values on the coordinates of the agreeing
  // ticks.
  double sp = 0, sw = 0, spp = 0, spw = 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (!bestUsed[k]) continue;
    const double p = ticks[k].first, w = *best->Warp(ticks[k].second);
    sp += p;
    sw += w;
    spp += p * p;
    spw += p * w;
  }
  const double m = bestCount;
  const double det = m * spp - sp * sp;
  AxisMap map = *best;
  if (det > 0) {
    map.b = (m * spw - sp * sw) / det;
    map.a = (sw - map.b * sp) / m;
  }
  if (!std::isfinite(map.a) || !std::isfinite(map.b) || map.b == 0.0) map = *best;
  fit.map = map;
  fit.used = bestUsed;
  for (std::size_t k = 0; k < n; ++k)
    if (bestUsed[k])
      fit.worst = std::max(fit.worst, std::abs(*map.Pixel(ticks[k].second) - ticks[k].first));
  return fit;
}

namespace {

constexpr double kPi = 3.14159265358979323846;

// Charts that draw no vertical axis line (office programs draw only the
// horizontal grid lines and the X axis): the left ends of the horizontal
// lines, where two thirds of them or more agree, stand for the Y axis.
std::optional<Line> LeftEdgeOfRows(const std::vector<Line>& rows) {
  if (rows.size() < 3) return std::nullopt;
  std::vector<int> starts;
  for (const Line& r : rows) starts.push_back(r.from);
  const int edge = Median(starts);
  std::vector<const Line*> agreeing;
  for (const Line& r : rows)
    if (std::abs(r.from - edge) <= 2) agreeing.push_back(&r);
  if (agreeing.size() * 3 < rows.size() * 2) return std::nullopt;
  return Line{edge, edge, agreeing.front()->first, agreeing.back()->last + 1};
}

// The first and last of the rows (columns) that a light grey panel mostly
// covers, in the longest block of them; white grid lines across the panel
// (a few pixels) are bridged. Nothing without a panel of a quarter of the
// picture.
std::optional<std::pair<int, int>> PanelBlock(const InkMap& ink, bool vertical) {
  const int across = vertical ? ink.Width() : ink.Height();
  const int along = vertical ? ink.Height() : ink.Width();
  std::vector<int> counts(static_cast<std::size_t>(across), 0);
  int most = 0;
  for (int i = 0; i < across; ++i) {
    int count = 0;
    for (int j = 0; j < along; ++j) {
      const int v = vertical ? ink.Ink(i, j) : ink.Ink(j, i);
      count += v >= kPanelInk && v < kLightLineInk ? 1 : 0;
    }
    counts[static_cast<std::size_t>(i)] = count;
    most = std::max(most, count);
  }
  if (most < along / 4) return std::nullopt;
  constexpr int kBridged = 6;
  std::optional<std::pair<int, int>> best;
  int start = -1, last = -1;
  const auto close = [&] {
    if (start >= 0 && (!best || last - start > best->second - best->first)) best = std::pair{start, last};
  };
  for (int i = 0; i < across; ++i) {
    if (counts[static_cast<std::size_t>(i)] * 2 < most) continue;
    if (start < 0 || i - last > kBridged + 1) {
      close();
      start = i;
    }
    last = i;
  }
  close();
  if (!best || best->second - best->first < across / 4) return std::nullopt;
  return best;
}

// Where white lines cross a panel (its grid), to a fraction of a pixel:
// the columns (rows) inside it blank over most of its height (width),
// neighbours joined, each placed at the centre of its whiteness (how far
// below the panel's ink its pixels fall) over it and the columns beside.
std::vector<double> WhiteLines(const InkMap& ink, bool vertical, int left, int top, int right, int bottom) {
  const int from = vertical ? left + 1 : top + 1, to = vertical ? right : bottom;
  const int spanFrom = vertical ? top : left, spanTo = vertical ? bottom : right;
  const auto inkAt = [&](int i, int j) { return vertical ? ink.Ink(i, j) : ink.Ink(j, i); };
  // The panel's own ink: the median of pixels spread over all of it (a
  // single line of them may run along a grid line).
  std::vector<int> sample;
  const int stepAcross = std::max(1, (to - from) / 16), stepAlong = std::max(1, (spanTo - spanFrom) / 16);
  for (int i = from; i < to; i += stepAcross)
    for (int j = spanFrom; j <= spanTo; j += stepAlong) sample.push_back(inkAt(i, j));
  const int panelInk = Median(sample);
  const auto whiteness = [&](int i) {
    double sum = 0;
    for (int j = spanFrom; j <= spanTo; ++j) sum += std::max(0, panelInk - inkAt(i, j));
    return sum;
  };
  // Blank over three fifths of the span or more.
  const auto white = [&](int i) {
    int blank = 0;
    for (int j = spanFrom; j <= spanTo; ++j) blank += inkAt(i, j) < kPanelInk ? 1 : 0;
    return blank * 5 >= (spanTo - spanFrom + 1) * 3;
  };
  std::vector<double> places;
  for (int i = from; i < to;) {
    if (!white(i)) {
      ++i;
      continue;
    }
    int end = i;
    while (end + 1 < to && white(end + 1)) ++end;
    double mass = 0, moment = 0;
    for (int k = i - 1; k <= end + 1; ++k) {
      const double w = whiteness(k);
      mass += w;
      moment += w * (k + 0.5);
    }
    if (mass > 0) places.push_back(moment / mass);
    i = end + 1;
  }
  return places;
}

// Charts drawn on a light grey panel without axis lines (R's ggplot2, the
// ggplot and darkgrid styles of matplotlib and seaborn): the panel's bottom
// and left edges stand for the X and the Y axis, and its white grid lines
// cross them where the ticks are (some styles draw no tick marks).
struct Panel {
  Line x, y;
  std::vector<double> gridX, gridY;  // where the grid lines cross each axis
};
std::optional<Panel> PanelEdges(const InkMap& ink) {
  const std::optional<std::pair<int, int>> rows = PanelBlock(ink, false);
  const std::optional<std::pair<int, int>> columns = PanelBlock(ink, true);
  if (!rows || !columns) return std::nullopt;
  const auto [top, bottom] = *rows;
  const auto [left, right] = *columns;
  // A blank border round the panel (matplotlib draws the panel's edge in
  // white) belongs to the edge: the ticks start beyond it.
  const auto blank = [&](int fixed, bool vertical, int from, int to) {
    for (int j = from; j <= to; ++j)
      if ((vertical ? ink.Ink(fixed, j) : ink.Ink(j, fixed)) >= kPanelInk) return false;
    return true;
  };
  int below = bottom, beside = left;
  while (below < bottom + 2 && blank(below + 1, false, left, right)) ++below;
  while (beside > left - 2 && blank(beside - 1, true, top, bottom)) --beside;
  return Panel{Line{bottom, below, left, right + 1}, Line{beside, left, top, bottom + 1},
               WhiteLines(ink, true, left, top, right, bottom), WhiteLines(ink, false, left, top, right, bottom)};
}

// The axes of a picture whose lines run along its rows and columns.
AxesReading ReadUpright(const PixelBuffer& picture, TextReader& reader) {
  AxesReading reading;
  const InkMap ink(picture);
  // Dark axis lines first; office charts draw theirs (and their grids, which
  // stand for the ticks they leave out) in light grey.
  const auto linesOf = [&](bool vertical) {
    std::vector<Line> lines = LongLines(ink, vertical, kDarkInk);
    return lines.empty() ? LongLines(ink, vertical, kLightLineInk) : lines;
  };
  const std::vector<Line> rows = linesOf(false);
  std::vector<Line> columns = linesOf(true);
  if (columns.empty())
    if (const std::optional<Line> edge = LeftEdgeOfRows(rows)) columns.push_back(*edge);
  if (rows.empty() || columns.empty()) {
    if (const auto panel = PanelEdges(ink)) {
      ReadAxis(ink, panel->x, true, {panel->y}, reader, reading.x, panel->gridX);
      ReadAxis(ink, panel->y, false, {panel->x}, reader, reading.y, panel->gridY);
      return reading;
    }
  }
  if (rows.empty()) reading.x.problem = "No X axis line was found.";
  if (columns.empty()) reading.y.problem = "No Y axis line was found.";
  if (rows.empty() || columns.empty()) return reading;
  // The X axis is the lowest line, the Y axis the leftmost; each is
  // crossed first by the other.
  const Line& xAxis = rows.back();
  const Line& yAxis = columns.front();
  std::vector<Line> acrossX = columns;
  std::vector<Line> acrossY(rows.rbegin(), rows.rend());
  ReadAxis(ink, xAxis, true, acrossX, reader, reading.x);
  ReadAxis(ink, yAxis, false, acrossY, reader, reading.y);
  return reading;
}

// The sum of squares of a histogram smoothed by a Gaussian of 3 bins: the
// steps a thin turned line makes in pixels blur into the spread they are.
double SmoothedSquares(const std::vector<int>& bins) {
  static const std::array<double, 19> kernel = [] {
    std::array<double, 19> k{};
    for (int i = -9; i <= 9; ++i) k[static_cast<std::size_t>(i + 9)] = std::exp(-0.5 * (i / 3.0) * (i / 3.0));
    return k;
  }();
  const int n = static_cast<int>(bins.size());
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    double v = 0;
    for (int j = std::max(-9, -i); j <= std::min(9, n - 1 - i); ++j)
      v += kernel[static_cast<std::size_t>(j + 9)] * bins[static_cast<std::size_t>(i + j)];
    sum += v * v;
  }
  return sum;
}

// How sharply the ink falls into lines turned by `degrees`: the counts of
// ink along each such row and column (half a pixel wide), smoothed, squared
// and summed. A long line in one place counts its length squared; spread
// over several, far less.
double LineSharpness(const std::vector<std::array<int, 2>>& dots, int width, int height,
                     double degrees) {
  const double t = std::tan(degrees * kPi / 180.0);
  const int spill = static_cast<int>(std::ceil(2 * std::abs(t) * std::max(width, height))) + 2;
  std::vector<int> rows(static_cast<std::size_t>(2 * height + 2 * spill), 0);
  std::vector<int> columns(static_cast<std::size_t>(2 * width + 2 * spill), 0);
  for (const auto& [x, y] : dots) {
    ++rows[static_cast<std::size_t>(std::lround(2 * (y - x * t)) + spill)];
    ++columns[static_cast<std::size_t>(std::lround(2 * (x + y * t)) + spill)];
  }
  return SmoothedSquares(rows) + SmoothedSquares(columns);
}

}  // namespace

double EstimateTurn(const PixelBuffer& picture) {
  if (picture.IsEmpty()) return 0.0;
  const InkMap ink(picture);
  std::vector<std::array<int, 2>> dots;
  for (const int level : {kDarkInk, kLightLineInk}) {
    for (int y = 0; y < ink.Height(); ++y)
      for (int x = 0; x < ink.Width(); ++x)
        if (ink.Dark(x, y, level)) dots.push_back({x, y});
    if (dots.size() >= 100) break;
    dots.clear();
  }
  if (dots.empty()) return 0.0;
  // A few hundred thousand pixels tell the turn as well as all of them.
  constexpr std::size_t kMostDots = 300000;
  if (dots.size() > kMostDots) {
    const std::size_t step = (dots.size() + kMostDots - 1) / kMostDots;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < dots.size(); i += step) dots[kept++] = dots[i];
    dots.resize(kept);
  }
  const auto sharpness = [&](double degrees) {
    return LineSharpness(dots, picture.width, picture.height, degrees);
  };
  // The sharpest turn, near 0 first among equals.
  const double upright = sharpness(0.0);
  double best = 0.0, bestSharpness = upright;
  const auto offer = [&](double degrees) {
    const double s = sharpness(degrees);
    if (s > bestSharpness) {
      bestSharpness = s;
      best = degrees;
    }
  };
  for (int k = 1; k <= 60; ++k)
    for (const int sign : {1, -1}) offer(sign * k * 0.05);
  const double coarse = best;
  for (int k = -10; k <= 10; ++k)
    if (k != 0) offer(coarse + k * 0.005);
  // Less than a pixel or two over a long axis is no turn to undo, and a
  // turn must make the lines clearly sharper than upright.
  return std::abs(best) < 0.1 || bestSharpness < 1.015 * upright ? 0.0 : best;
}

PixelBuffer TurnedBack(const PixelBuffer& picture, double degrees, double centreX, double centreY) {
  PixelBuffer out = PixelBuffer::Filled(picture.width, picture.height);
  const double c = std::cos(degrees * kPi / 180.0), s = std::sin(degrees * kPi / 180.0);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      // Where this pixel's centre lies on the turned picture, in pixel
      // indices (centres at whole numbers).
      const double dx = x + 0.5 - centreX, dy = y + 0.5 - centreY;
      const double sx = centreX + c * dx - s * dy - 0.5;
      const double sy = centreY + s * dx + c * dy - 0.5;
      out.At(x, y) = SampleBilinear(picture, sx, sy);
    }
  }
  return out;
}

AxesReading ReadAxes(const PixelBuffer& picture, TextReader& reader) {
  AxesReading reading;
  if (picture.IsEmpty()) {
    reading.problem = "The picture is empty.";
    return reading;
  }
  if (!reader.Available()) {
    reading.problem = "Text cannot be read here: the OCR engine or its English data is missing.";
    return reading;
  }
  const double turn = EstimateTurn(picture);
  if (turn == 0.0) return ReadUpright(picture, reader);
  const double centreX = picture.width / 2.0, centreY = picture.height / 2.0;
  reading = ReadUpright(TurnedBack(picture, turn, centreX, centreY), reader);
  reading.turnDegrees = turn;
  reading.centreX = centreX;
  reading.centreY = centreY;
  return reading;
}

std::array<double, 2> AxesReading::ToPicture(double px, double py) const {
  if (turnDegrees == 0.0) return {px, py};
  const double c = std::cos(turnDegrees * kPi / 180.0), s = std::sin(turnDegrees * kPi / 180.0);
  const double dx = px - centreX, dy = py - centreY;
  return {centreX + c * dx - s * dy, centreY + s * dx + c * dy};
}

std::array<std::array<double, 2>, 3> AxesReading::BoxCorners() const {
  return {{{y.line, x.line}, {x.to, x.line}, {y.line, y.from}}};
}

std::optional<PictureCalibration> AxesReading::Calibration() const {
  if (!x.map || !y.map) return std::nullopt;
  if (turnDegrees == 0.0) return PictureCalibration::FromAxes(*x.map, *y.map);
  // Three corners of the straightened box (where the axes cross, the far
  // ends of both), where the picture has them.
  std::array<ReferencePoint, 3> points;
  const std::array<std::array<double, 2>, 3> corners = BoxCorners();
  for (std::size_t i = 0; i < 3; ++i) {
    const auto [px, py] = ToPicture(corners[i][0], corners[i][1]);
    points[i] = {px, py, x.map->Value(corners[i][0]), y.map->Value(corners[i][1])};
  }
  return PictureCalibration::FromThreePoints(points, x.map->logarithmic, y.map->logarithmic).calibration;
}

std::string DescribeReading(const AxesReading& reading) {
  std::string out;
  if (!reading.problem.empty()) return reading.problem + "\n";
  if (reading.turnDegrees != 0.0)
    out += StrFormat("The picture is turned by %.2f degrees: read straightened (the places below are "
                     "the straightened picture's).\n",
                     reading.turnDegrees);
  for (const bool horizontal : {true, false}) {
    const AxisReading& a = horizontal ? reading.x : reading.y;
    const char* name = horizontal ? "X" : "Y";
    if (!a.found) {
      out += StrFormat("%s axis: %s\n", name, a.problem.c_str());
      continue;
    }
    out += StrFormat("%s axis: line at %s = %.1f from %.0f to %.0f, %zu ticks\n", name,
                     horizontal ? "y" : "x", a.line, a.from, a.to, a.ticks.size());
    for (const TickLabel& l : a.labels) {
      const std::string value =
          l.value ? StrFormat("%.10g", *l.value) : std::string("not a number");
      out += StrFormat("  \"%s\" = %s at %s = %.2f%s\n", l.text.c_str(), value.c_str(),
                       horizontal ? "x" : "y", l.at,
                       l.used ? "" : (l.value ? "  (left out: does not agree)" : "  (left out)"));
    }
    if (a.map)
      out += StrFormat("  %s, the ticks within %.2f px of it\n",
                       a.map->logarithmic ? "logarithmic" : "linear", a.worst);
    else
      out += "  " + a.problem + "\n";
  }
  return out;
}

}  // namespace tracemont
