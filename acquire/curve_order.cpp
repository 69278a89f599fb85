#include "acquire/curve_order.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>

namespace tracemont {
namespace {

double Distance(Point a, Point b) { return std::hypot(double(a.x) - b.x, double(a.y) - b.y); }

double PathLength(const std::vector<Point>& points, const std::vector<std::size_t>& order) {
  double length = 0;
  for (std::size_t i = 1; i < order.size(); ++i)
    length += Distance(points[order[i - 1]], points[order[i]]);
  return length;
}

// The points not taken yet, each removed in constant time.
class Unvisited {
 public:
  explicit Unvisited(std::size_t n) : list_(n), at_(n) {
    for (std::size_t i = 0; i < n; ++i) list_[i] = at_[i] = i;
  }
  bool Has(std::size_t i) const { return at_[i] != kTaken; }
  void Take(std::size_t i) {
    const std::size_t last = list_.back();
    list_[at_[i]] = last;
    at_[last] = at_[i];
    list_.pop_back();
    at_[i] = kTaken;
  }
  const std::vector<std::size_t>& List() const { return list_; }

 private:
  static constexpr std::size_t kTaken = std::numeric_limits<std::size_t>::max();
  std::vector<std::size_t> list_;
  std::vector<std::size_t> at_;
};

// Nearest unvisited neighbours through a grid of buckets, searched ring by
// ring until no nearer point can be left. A search that would look at more
// buckets than points are left (a jump to a far piece, the last points of a
// long curve) looks at those points instead: the same point, found without
// walking the empty grid ring by ring.
class NeighbourGrid {
 public:
  NeighbourGrid(const std::vector<Point>& points, int cell)
      : points_(points), cell_(std::max(1, cell)) {
    for (std::size_t i = 0; i < points.size(); ++i)
      buckets_[Key(BucketOf(points[i].x), BucketOf(points[i].y))].push_back(i);
    minX_ = maxX_ = BucketOf(points.front().x);
    minY_ = maxY_ = BucketOf(points.front().y);
    for (const Point p : points) {
      minX_ = std::min(minX_, BucketOf(p.x));
      maxX_ = std::max(maxX_, BucketOf(p.x));
      minY_ = std::min(minY_, BucketOf(p.y));
      maxY_ = std::max(maxY_, BucketOf(p.y));
    }
  }

  // The nearest point left (the lowest index among equally near ones).
  std::size_t Nearest(Point from, const Unvisited& left) const {
    const int bx = BucketOf(from.x), by = BucketOf(from.y);
    const int reach = std::max({bx - minX_, maxX_ - bx, by - minY_, maxY_ - by});
    Candidate best{points_.size(), std::numeric_limits<double>::infinity()};
    std::size_t looked = 0;
    for (int r = 0; r <= reach; ++r) {
      // Points in ring r are at least (r - 1) cells away.
      const double nearest = std::max(0, r - 1) * static_cast<double>(cell_);
      if (best.index < points_.size() && nearest * nearest > best.distance) break;
      looked += r == 0 ? 1 : 8 * static_cast<std::size_t>(r);
      if (looked > left.List().size()) return NearestOf(from, left.List());
      for (int y = by - r; y <= by + r; ++y)
        for (int x = bx - r; x <= bx + r; ++x) {
          if (std::max(std::abs(x - bx), std::abs(y - by)) != r) continue;
          const auto it = buckets_.find(Key(x, y));
          if (it == buckets_.end()) continue;
          for (const std::size_t i : it->second)
            if (left.Has(i)) best.Offer(i, static_cast<double>(SquaredDistance(from, points_[i])));
        }
    }
    return best.index;
  }

 private:
  // Squared distances of whole pixels are exact, so they order points as
  // their distances do, ties included.
  struct Candidate {
    std::size_t index;
    double distance;  // squared
    void Offer(std::size_t i, double d) {
      if (d < distance || (d == distance && i < index)) {
        distance = d;
        index = i;
      }
    }
  };

  std::size_t NearestOf(Point from, const std::vector<std::size_t>& candidates) const {
    Candidate best{points_.size(), std::numeric_limits<double>::infinity()};
    for (const std::size_t i : candidates) best.Offer(i, static_cast<double>(SquaredDistance(from, points_[i])));
    return best.index;
  }

  int BucketOf(int v) const { return static_cast<int>(std::floor(static_cast<double>(v) / cell_)); }
  static std::int64_t Key(int x, int y) {
    return (static_cast<std::int64_t>(x) << 32) ^ static_cast<std::uint32_t>(y);
  }

  const std::vector<Point>& points_;
  int cell_;
  int minX_, maxX_, minY_, maxY_;
  std::unordered_map<std::int64_t, std::vector<std::size_t>> buckets_;
};

// From `start`, always to the nearest point not taken yet.
std::vector<std::size_t> Chain(const NeighbourGrid& grid, const std::vector<Point>& points,
                               std::size_t start) {
  Unvisited left(points.size());
  std::vector<std::size_t> order{start};
  order.reserve(points.size());
  left.Take(start);
  while (order.size() < points.size()) {
    const std::size_t next = grid.Nearest(points[order.back()], left);
    left.Take(next);
    order.push_back(next);
  }
  return order;
}

}  // namespace

void OrderAlongCurve(std::vector<Point>& points, int spacing) {
  if (points.size() < 3) return;
  const NeighbourGrid grid(points, 2 * std::max(1, spacing));
  // A chain from the leftmost point ends at an end of the curve (or of the
  // last piece); a chain from there runs from one end to the other.
  const std::size_t leftmost = static_cast<std::size_t>(
      std::min_element(points.begin(), points.end(),
                       [](Point a, Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }) -
      points.begin());
  std::vector<std::size_t> chain = Chain(grid, points, Chain(grid, points, leftmost).back());
  if (points[chain.front()].x > points[chain.back()].x) std::reverse(chain.begin(), chain.end());
  // By X, equal X in the chain's order: taken when it is about as short as
  // the chain, that is when the curve is a function of X.
  std::vector<std::size_t> byX = chain;
  std::stable_sort(byX.begin(), byX.end(),
                   [&](std::size_t a, std::size_t b) { return points[a].x < points[b].x; });
  const std::vector<std::size_t>& order =
      PathLength(points, byX) <= 1.05 * PathLength(points, chain) + spacing ? byX : chain;
  std::vector<Point> ordered;
  ordered.reserve(points.size());
  for (const std::size_t i : order) ordered.push_back(points[i]);
  points = std::move(ordered);
}

}  // namespace tracemont
