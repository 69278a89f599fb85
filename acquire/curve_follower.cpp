#include "acquire/curve_follower.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tracemont {

RunTable::RunTable(const PixelBuffer& picture, const PixelRect& search, CurvePixelTest& test,
                   bool skipWhite) {
  left_ = std::max(0, std::min(search.left, search.right));
  right_ = std::min(picture.width, std::max(search.left, search.right));
  const int top = std::max(0, std::min(search.top, search.bottom));
  const int bottom = std::min(picture.height, std::max(search.top, search.bottom));
  if (left_ >= right_ || top >= bottom) {
    right_ = left_;
    first_.assign(1, 0);
    return;
  }
  const int columns = right_ - left_;
  // Runs are closed row by row; each column's come out from the top down.
  struct Closed {
    int column;
    RowSpan rows;
  };
  std::vector<Closed> closed;
  std::vector<int> open(static_cast<std::size_t>(columns), -1);
  constexpr Colour kWhite = 0xFFFFFFu;
  for (int y = top; y < bottom; ++y) {
    const Colour* line = picture.pixels.data() + static_cast<std::size_t>(y) * picture.width + left_;
    // Neighbouring pixels mostly share their colour: ask the test only
    // when it changes.
    Colour last = ~0u;
    bool hit = false;
    for (int x = 0; x < columns; ++x) {
      const Colour c = line[x] & kWhite;
      if (c != last) {
        last = c;
        hit = !(skipWhite && c == kWhite) && test.Hit(c);
      }
      int& start = open[x];
      if (hit) {
        if (start < 0) start = y;
        ++matching_;
      } else if (start >= 0) {
        closed.push_back({x, {start, y - 1}});
        start = -1;
      }
    }
  }
  for (int x = 0; x < columns; ++x)
    if (open[x] >= 0) closed.push_back({x, {open[x], bottom - 1}});
  // Counting sort by column keeps each column's runs in row order.
  first_.assign(static_cast<std::size_t>(columns) + 1, 0);
  for (const Closed& c : closed) ++first_[static_cast<std::size_t>(c.column) + 1];
  for (int x = 0; x < columns; ++x) first_[x + 1] += first_[x];
  runs_.resize(closed.size());
  std::vector<std::uint32_t> next(first_.begin(), first_.end() - 1);
  for (const Closed& c : closed) runs_[next[c.column]++] = c.rows;
}

std::span<const RowSpan> RunTable::Column(int x) const {
  if (x < left_ || x >= right_) return {};
  const std::size_t i = static_cast<std::size_t>(x - left_);
  return {runs_.data() + first_[i], runs_.data() + first_[i + 1]};
}

namespace {

// Distance from a row position to a run (0 inside it).
double DistanceTo(double y, RowSpan r) {
  if (y < r.y0) return r.y0 - y;
  if (y > r.y1) return y - r.y1;
  return 0.0;
}

// A straight line through the last few centres of a track.
struct Course {
  double at = 0;     // the centre at `x`
  double slope = 0;  // rows per column
  int x = 0;
  double Predict(int column) const { return at + slope * (column - x); }
};

class Track {
 public:
  Track(int x, RowSpan run) { Take(x, run, run.y0 + 0.5 * (run.Length() - 1)); }

  const std::vector<CurveColumn>& Columns() const { return columns_; }
  const std::vector<double>& Centres() const { return centres_; }
  int FirstX() const { return columns_.front().x; }
  int LastX() const { return columns_.back().x; }
  RowSpan LastRun() const { return columns_.back().rows; }
  bool open = true;

  // Least squares over the last centres (all of them near an end when
  // `atStart`).
  Course CourseAt(bool atStart = false) const {
    constexpr std::size_t kFit = 8;
    const std::size_t n = std::min(kFit, centres_.size());
    const std::size_t from = atStart ? 0 : centres_.size() - n;
    const int x0 = columns_[atStart ? 0 : centres_.size() - 1].x;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = from; i < from + n; ++i) {
      const double dx = columns_[i].x - x0;
      sx += dx;
      sy += centres_[i];
      sxx += dx * dx;
      sxy += dx * centres_[i];
    }
    Course course;
    course.x = x0;
    const double det = n * sxx - sx * sx;
    course.slope = det > 1e-9 ? (n * sxy - sx * sy) / det : 0.0;
    course.at = (sy - course.slope * sx) / n;
    return course;
  }

  // The track's usual thickness: the median of its recent runs' lengths,
  // less what the slope adds.
  double Thickness() const {
    std::array<double, kLengths> sorted = lengths_;
    const std::size_t n = std::min<std::size_t>(taken_, kLengths);
    std::sort(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(n));
    return std::max(1.0, sorted[n / 2]);
  }

  // How far from the prediction a run may start after `gap` empty columns.
  double Reach(int gap, double slope) const {
    return 2.0 + 0.5 * Thickness() + gap * (0.5 + 0.25 * std::abs(slope));
  }

  // Takes a run at column x. A run longer than the track's band (an error
  // bar, a marker) moves the course only by its part round the prediction.
  void Take(int x, RowSpan run, double predicted) {
    double centre = run.y0 + 0.5 * (run.Length() - 1);
    double slope = 0;
    if (!centres_.empty()) {
      const Course course = CourseAt();
      slope = std::abs(course.slope);
      const double half = 0.5 * (Thickness() + slope) + 1.0;
      if (run.Length() > 2.0 * half + 1.0) {
        const double lo = std::max<double>(run.y0, predicted - half);
        const double hi = std::min<double>(run.y1, predicted + half);
        if (lo <= hi)
          centre = 0.5 * (lo + hi);
        else
          centre = predicted < run.y0 ? run.y0 + 0.5 * (Thickness() - 1) : run.y1 - 0.5 * (Thickness() - 1);
      }
    }
    columns_.push_back({x, run});
    centres_.push_back(centre);
    lengths_[taken_ % kLengths] = std::max(1.0, run.Length() - slope);
    ++taken_;
  }

  // Continues with the columns of `other` right of this track's end.
  void Append(const Track& other) {
    const int last = LastX();
    for (std::size_t i = 0; i < other.columns_.size(); ++i) {
      if (other.columns_[i].x <= last) continue;
      columns_.push_back(other.columns_[i]);
      centres_.push_back(other.centres_[i]);
    }
    for (std::size_t i = 0; i < std::min<std::size_t>(other.taken_, kLengths); ++i)
      lengths_[taken_++ % kLengths] = other.lengths_[i];
  }

 private:
  static constexpr std::size_t kLengths = 15;
  std::vector<CurveColumn> columns_;  // the raw runs taken
  std::vector<double> centres_;       // the course's centre in each
  std::array<double, kLengths> lengths_{};
  std::size_t taken_ = 0;
};

// Joins tracks that end where another starts on their common course (a
// curve hidden for a while behind a legend or a crossing curve, or taken
// over at a crossing by a track that started there).
void JoinFragments(std::vector<Track>& tracks, int joinGap) {
  constexpr int kJoinOverlap = 8;
  bool joined = true;
  while (joined) {
    joined = false;
    for (std::size_t a = 0; a < tracks.size(); ++a) {
      if (tracks[a].Columns().empty()) continue;
      const Course end = tracks[a].CourseAt();
      std::size_t best = tracks.size();
      double bestScore = 0;
      for (std::size_t b = 0; b < tracks.size(); ++b) {
        if (b == a || tracks[b].Columns().empty()) continue;
        const int gap = tracks[b].FirstX() - tracks[a].LastX() - 1;
        if (gap < -kJoinOverlap || gap > joinGap || tracks[b].LastX() <= tracks[a].LastX()) continue;
        const Course start = tracks[b].CourseAt(true);
        const double reach = 3.0 + std::max(tracks[a].Thickness(), tracks[b].Thickness()) +
                             std::max(gap, 0) * (0.15 + 0.125 * (std::abs(end.slope) + std::abs(start.slope)));
        const double forward = std::abs(end.Predict(tracks[b].FirstX()) - start.at);
        const double backward = std::abs(start.Predict(tracks[a].LastX()) - end.at);
        if (forward > reach || backward > reach) continue;
        const double score = forward + backward;
        if (best == tracks.size() || score < bestScore) best = b, bestScore = score;
      }
      if (best == tracks.size()) continue;
      tracks[a].Append(tracks[best]);
      tracks.erase(tracks.begin() + static_cast<std::ptrdiff_t>(best));
      joined = true;
      break;
    }
  }
}

// The rows a track keeps in each column: the whole run, except where it is
// far taller than the columns round it (an error bar; a peak's tip is only
// as tall as its steep flanks) and reaches beyond the band joining its
// neighbours' centres: there the part beyond the band goes.
std::vector<CurveColumn> KeptColumns(const Track& track) {
  const auto& columns = track.Columns();
  const auto& centres = track.Centres();
  const double thickness = track.Thickness();
  const double half = 0.5 * thickness + 1.0;
  std::vector<CurveColumn> kept;
  kept.reserve(columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const int x = columns[i].x;
    RowSpan rows = columns[i].rows;
    // The lowest of the columns up to two away, on either side.
    int around = rows.Length();
    bool any = false;
    for (std::size_t k = i >= 2 ? i - 2 : 0; k <= i + 2 && k < columns.size(); ++k) {
      if (k == i || std::abs(columns[k].x - x) > 2) continue;
      around = any ? std::min(around, columns[k].rows.Length()) : columns[k].rows.Length();
      any = true;
    }
    if (any && rows.Length() > around + thickness + 2.0) {
      const bool hasBefore = i > 0 && columns[i - 1].x == x - 1;
      const bool hasAfter = i + 1 < columns.size() && columns[i + 1].x == x + 1;
      const double before = hasBefore ? centres[i - 1] : centres[i];
      const double after = hasAfter ? centres[i + 1] : centres[i];
      const double lo = std::min({before, after, centres[i]}) - half;
      const double hi = std::max({before, after, centres[i]}) + half;
      if (rows.y0 < lo - 0.5) rows.y0 = static_cast<int>(std::ceil(lo));
      if (rows.y1 > hi + 0.5) rows.y1 = static_cast<int>(std::floor(hi));
      if (rows.y1 < rows.y0) rows.y0 = rows.y1 = static_cast<int>(std::lround(centres[i]));
    }
    kept.push_back({x, rows});
  }
  return kept;
}

}  // namespace

std::vector<std::vector<CurveColumn>> FollowCurves(const RunTable& runs, const FollowSettings& settings) {
  const int width = runs.Right() - runs.Left();
  if (width <= 0) return {};
  const int gapLimit = settings.gapLimit > 0 ? settings.gapLimit : std::max(12, width / 40);

  std::vector<Track> tracks;
  std::vector<std::size_t> active;  // indices of open tracks
  struct Pair {
    double score;
    std::size_t track;
    std::size_t run;
    double predicted;
  };
  std::vector<Pair> pairs;
  std::vector<char> runTaken;
  std::vector<char> trackTaken;
  for (int x = runs.Left(); x < runs.Right(); ++x) {
    // Tracks silent for longer than the gap limit end.
    std::erase_if(active, [&](std::size_t t) {
      if (x - tracks[t].LastX() - 1 <= gapLimit) return false;
      tracks[t].open = false;
      return true;
    });
    const std::span<const RowSpan> column = runs.Column(x);
    if (column.empty()) continue;
    pairs.clear();
    for (std::size_t k = 0; k < active.size(); ++k) {
      const Track& track = tracks[active[k]];
      const int gap = x - track.LastX() - 1;
      const Course course = track.CourseAt();
      const double predicted = course.Predict(x);
      const double reach = track.Reach(gap, course.slope);
      const RowSpan last = track.LastRun();
      for (std::size_t r = 0; r < column.size(); ++r) {
        const RowSpan run = column[r];
        const bool touching = gap == 0 && run.y0 <= last.y1 + 1 && run.y1 >= last.y0 - 1;
        const double distance = DistanceTo(predicted, run);
        if (touching || distance <= reach) pairs.push_back({distance, k, r, predicted});
      }
    }
    std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
      return a.score < b.score || (a.score == b.score && (a.track < b.track || (a.track == b.track && a.run < b.run)));
    });
    runTaken.assign(column.size(), 0);
    trackTaken.assign(active.size(), 0);
    for (const Pair& p : pairs) {
      if (runTaken[p.run] || trackTaken[p.track]) continue;
      runTaken[p.run] = trackTaken[p.track] = 1;
      tracks[active[p.track]].Take(x, column[p.run], p.predicted);
    }
    for (std::size_t r = 0; r < column.size(); ++r) {
      if (runTaken[r]) continue;
      active.push_back(tracks.size());
      tracks.emplace_back(x, column[r]);
    }
  }

  JoinFragments(tracks, 4 * gapLimit);
  std::size_t longest = 0;
  for (const Track& t : tracks) longest = std::max(longest, t.Columns().size());
  const double least = std::max(3.0, settings.minShare * static_cast<double>(longest));
  std::vector<const Track*> chosen;
  for (const Track& t : tracks)
    if (static_cast<double>(t.Columns().size()) >= least) chosen.push_back(&t);
  std::sort(chosen.begin(), chosen.end(), [](const Track* a, const Track* b) {
    if (a->FirstX() != b->FirstX()) return a->FirstX() < b->FirstX();
    return a->Centres().front() < b->Centres().front();
  });
  std::vector<std::vector<CurveColumn>> curves;
  curves.reserve(chosen.size());
  for (const Track* t : chosen) curves.push_back(KeptColumns(*t));
  return curves;
}

std::vector<Point> CurvePoints(const std::vector<CurveColumn>& curve, int spacing) {
  std::vector<Point> points;
  if (curve.empty()) return points;
  const double step = std::max(1, spacing);
  const auto emit = [&points](double x, double y) {
    const Point p{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
    if (points.empty() || points.back() != p) points.push_back(p);
  };
  // The line's thickness: the median height of its columns.
  std::vector<int> heights;
  heights.reserve(curve.size());
  for (const CurveColumn& c : curve) heights.push_back(c.rows.Length());
  std::nth_element(heights.begin(), heights.begin() + static_cast<std::ptrdiff_t>(heights.size() / 2),
                   heights.end());
  const double inset = 0.5 * (heights[heights.size() / 2] - 1);
  // A column's place on the centre line; a tip (a column reaching at least
  // as far as both neighbours on one side, and beyond one of them) lies at
  // its far end, so peaks keep their height.
  const auto vertex = [&](std::size_t k, std::size_t first, std::size_t end, bool& tip) {
    tip = false;
    const RowSpan rows = curve[k].rows;
    if (k > first && k + 1 < end) {
      const RowSpan before = curve[k - 1].rows, after = curve[k + 1].rows;
      // A tip is no taller than its flanks (a marker's edge is).
      if (rows.Length() > std::min(before.Length(), after.Length()) + 1) return curve[k].Centre();
      // The flanks of a tip reach further to the other side (a marker's
      // edge does not).
      if (rows.y0 <= std::min(before.y0, after.y0) && rows.y0 < std::max(before.y0, after.y0) - 1 &&
          std::max(before.y1, after.y1) > rows.y1 + 1) {
        tip = true;
        return rows.y0 + inset;
      }
      if (rows.y1 >= std::max(before.y1, after.y1) && rows.y1 > std::min(before.y1, after.y1) + 1 &&
          std::min(before.y0, after.y0) < rows.y0 - 1) {
        tip = true;
        return rows.y1 - inset;
      }
    }
    return curve[k].Centre();
  };
  std::size_t i = 0;
  while (i < curve.size()) {
    // One stretch without a bridged hole.
    std::size_t end = i + 1;
    while (end < curve.size() && curve[end].x == curve[end - 1].x + 1) ++end;
    bool tip = false;
    double px = curve[i].x, py = vertex(i, i, end, tip);
    emit(px, py);
    double travelled = 0;  // since the last point
    for (std::size_t k = i + 1; k < end; ++k) {
      const double qx = curve[k].x, qy = vertex(k, i, end, tip);
      double length = std::hypot(qx - px, qy - py);
      while (travelled + length >= step) {
        const double t = (step - travelled) / length;
        px += t * (qx - px);
        py += t * (qy - py);
        length = std::hypot(qx - px, qy - py);
        emit(px, py);
        travelled = 0;
      }
      travelled += length;
      px = qx;
      py = qy;
      if (tip && travelled > 0.25 * step) {
        emit(px, py);
        travelled = 0;
      }
    }
    if (travelled >= 0.5 * step) emit(px, py);
    i = end;
  }
  return points;
}

}  // namespace tracemont
