#include "acquire/marker_finder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <numeric>

namespace tracemont {
namespace {

struct Run {
  int x;
  RowSpan rows;
};

// Pixels of a blob may lie this far apart (a gap of one pixel is bridged).
constexpr int kBridged = 2;

// Union-find over run indices, by size with path halving.
class Blobs {
 public:
  explicit Blobs(std::size_t n) : parent_(n), size_(n, 1) {
    std::iota(parent_.begin(), parent_.end(), 0u);
  }
  std::size_t Root(std::size_t i) {
    while (parent_[i] != i) i = parent_[i] = parent_[parent_[i]];
    return i;
  }
  void Join(std::size_t a, std::size_t b) {
    a = Root(a);
    b = Root(b);
    if (a == b) return;
    if (size_[a] < size_[b]) std::swap(a, b);
    parent_[b] = a;
    size_[a] += size_[b];
  }

 private:
  std::vector<std::size_t> parent_;
  std::vector<std::size_t> size_;
};

struct Blob {
  std::vector<std::size_t> runs;
  double area = 0.0;  // pixels
};

struct InkPixel {
  PixelCentre at;
  double weight;  // how much of the pixel the marker covers, 0..1
};

double Channel(Colour c, int shift) { return static_cast<double>((c >> shift) & 0xFFu); }

// The pixels of a blob, each weighed by how much of it the marker covers:
// where its colour lies between the background's and the blob's strongest
// ink (antialiased edges are partly covered), so that centres fall between
// pixels as the drawn ones do.
std::vector<InkPixel> PixelsOf(const Blob& blob, const std::vector<Run>& runs,
                               const PixelBuffer& picture, Colour background) {
  std::vector<InkPixel> pixels;
  pixels.reserve(static_cast<std::size_t>(blob.area));
  double ink[3] = {0, 0, 0}, strongest = -1;
  const double paper[3] = {Channel(background, 16), Channel(background, 8), Channel(background, 0)};
  for (const std::size_t r : blob.runs)
    for (int y = runs[r].rows.y0; y <= runs[r].rows.y1; ++y) {
      const Colour c = picture.At(runs[r].x, y);
      const double rgb[3] = {Channel(c, 16), Channel(c, 8), Channel(c, 0)};
      double d = 0;
      for (int k = 0; k < 3; ++k) d += (rgb[k] - paper[k]) * (rgb[k] - paper[k]);
      if (d > strongest) strongest = d, std::copy(rgb, rgb + 3, ink);
      pixels.push_back({{runs[r].x + 0.5, y + 0.5}, 1.0});
    }
  if (strongest <= 0) return pixels;
  for (InkPixel& p : pixels) {
    const Colour c = picture.At(static_cast<int>(p.at.x), static_cast<int>(p.at.y));
    const double rgb[3] = {Channel(c, 16), Channel(c, 8), Channel(c, 0)};
    double along = 0;
    for (int k = 0; k < 3; ++k) along += (rgb[k] - paper[k]) * (ink[k] - paper[k]);
    p.weight = std::clamp(along / strongest, 0.05, 1.0);
  }
  return pixels;
}

PixelCentre WeightedCentre(const std::vector<InkPixel>& pixels) {
  double x = 0, y = 0, w = 0;
  for (const InkPixel& p : pixels) {
    x += p.weight * p.at.x;
    y += p.weight * p.at.y;
    w += p.weight;
  }
  return {x / w, y / w};
}

double Distance2(PixelCentre a, PixelCentre b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// The largest variance of a blob's pixels along any direction (the larger
// eigenvalue of their covariance), in square pixels.
double LongestSpread(const std::vector<InkPixel>& pixels) {
  const PixelCentre mean = WeightedCentre(pixels);
  double xx = 0, yy = 0, xy = 0, w = 0;
  for (const InkPixel& p : pixels) {
    const double dx = p.at.x - mean.x, dy = p.at.y - mean.y;
    xx += p.weight * dx * dx;
    yy += p.weight * dy * dy;
    xy += p.weight * dx * dy;
    w += p.weight;
  }
  xx /= w, yy /= w, xy /= w;
  return 0.5 * (xx + yy) + std::sqrt(0.25 * (xx - yy) * (xx - yy) + xy * xy);
}

// The middle of a marker's box, its edges placed within their pixels by
// how much of the outermost pixels it covers.
PixelCentre BoxCentre(const std::vector<InkPixel>& pixels) {
  double left = 1e300, right = -1e300, top = 1e300, bottom = -1e300;
  for (const InkPixel& p : pixels) {
    // A pixel of coverage w at the box's left edge starts it at its right
    // side less w; and so on.
    left = std::min(left, p.at.x + 0.5 - p.weight);
    right = std::max(right, p.at.x - 0.5 + p.weight);
    top = std::min(top, p.at.y + 0.5 - p.weight);
    bottom = std::max(bottom, p.at.y - 0.5 + p.weight);
  }
  return {0.5 * (left + right), 0.5 * (top + bottom)};
}

// Where a program put a marker: the middle of its box. For markers that
// are symmetric (discs, rings, squares, diamonds, crosses) the mean of
// their pixels is that place and is found more precisely; a triangle's mean
// lies a third of the way toward its base, so where the two differ the
// box decides.
PixelCentre MarkerCentre(const std::vector<InkPixel>& pixels) {
  const PixelCentre mean = WeightedCentre(pixels);
  const PixelCentre box = BoxCentre(pixels);
  constexpr double kSymmetric = 0.35;  // pixels
  return {std::abs(mean.x - box.x) > kSymmetric ? box.x : mean.x,
          std::abs(mean.y - box.y) > kSymmetric ? box.y : mean.y};
}

// k markers that touch: k-means over the blob's pixels, started from
// pixels far apart (the farthest from the blob's centre, then each time
// the farthest from those chosen), so that the result does not depend on
// chance. The pixels of each marker.
std::vector<std::vector<InkPixel>> SplitBlob(const std::vector<InkPixel>& pixels, int k) {
  const PixelCentre centre = WeightedCentre(pixels);
  const auto farthest = [&pixels](const auto& distance) {
    std::size_t far = 0;
    for (std::size_t p = 1; p < pixels.size(); ++p)
      if (distance(p) > distance(far)) far = p;
    return far;
  };
  std::vector<PixelCentre> centres{
      pixels[farthest([&](std::size_t p) { return Distance2(pixels[p].at, centre); })].at};
  std::vector<double> nearest(pixels.size());
  for (std::size_t p = 0; p < pixels.size(); ++p) nearest[p] = Distance2(pixels[p].at, centres[0]);
  while (static_cast<int>(centres.size()) < k) {
    centres.push_back(pixels[farthest([&](std::size_t p) { return nearest[p]; })].at);
    for (std::size_t p = 0; p < pixels.size(); ++p)
      nearest[p] = std::min(nearest[p], Distance2(pixels[p].at, centres.back()));
  }
  std::vector<std::size_t> owner(pixels.size(), centres.size());
  std::vector<std::vector<InkPixel>> groups(centres.size());
  for (int iteration = 0; iteration < 50; ++iteration) {
    bool moved = false;
    for (std::size_t p = 0; p < pixels.size(); ++p) {
      std::size_t best = 0;
      for (std::size_t c = 1; c < centres.size(); ++c)
        if (Distance2(pixels[p].at, centres[c]) < Distance2(pixels[p].at, centres[best])) best = c;
      moved = moved || best != owner[p];
      owner[p] = best;
    }
    if (!moved) break;
    for (auto& g : groups) g.clear();
    for (std::size_t p = 0; p < pixels.size(); ++p) groups[owner[p]].push_back(pixels[p]);
    for (std::size_t c = 0; c < centres.size(); ++c)
      if (!groups[c].empty()) centres[c] = WeightedCentre(groups[c]);
  }
  std::erase_if(groups, [](const auto& g) { return g.empty(); });
  return groups;
}

// How many markers a blob of k (by its area) holds: a k-means part that
// still spreads much further than a typical marker is two again (two
// splits deep).
int CountMarkers(const std::vector<InkPixel>& pixels, int k, double typicalSpread, int depth) {
  if (k == 1 && (depth >= 2 || !(LongestSpread(pixels) > 1.8 * typicalSpread))) return 1;
  int count = 0;
  for (const std::vector<InkPixel>& part : SplitBlob(pixels, std::max(k, 2)))
    count += CountMarkers(part, 1, typicalSpread, depth + 1);
  return count;
}

// The typical marker as a small picture of its coverage weights, to find
// markers that overlap by matching it.
struct MarkerTemplate {
  int width = 0, height = 0;
  std::vector<double> weights;  // row by row
  PixelCentre centre;           // where the marker stands, relative to (left, top)
  double self = 0.0;            // the match of the template with itself
  double At(int x, int y) const { return weights[static_cast<std::size_t>(y) * width + x]; }
  // A ring, an open square: no ink where the marker stands.
  bool Hollow() const {
    const int x = static_cast<int>(centre.x), y = static_cast<int>(centre.y);
    return x >= 0 && y >= 0 && x < width && y < height && At(x, y) < 0.3;
  }
};

// The pixels (whole) a blob's pixels cover, corners included.
struct PixelBox {
  int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
};
PixelBox BoxOf(const std::vector<InkPixel>& pixels) {
  PixelBox box;
  for (const InkPixel& p : pixels) {
    box.x0 = std::min(box.x0, static_cast<int>(p.at.x)),
    box.x1 = std::max(box.x1, static_cast<int>(p.at.x));
    box.y0 = std::min(box.y0, static_cast<int>(p.at.y)),
    box.y1 = std::max(box.y1, static_cast<int>(p.at.y));
  }
  return box;
}

MarkerTemplate TemplateOf(const std::vector<InkPixel>& pixels) {
  MarkerTemplate t;
  const PixelBox box = BoxOf(pixels);
  t.width = box.x1 - box.x0 + 1, t.height = box.y1 - box.y0 + 1;
  t.weights.assign(static_cast<std::size_t>(t.width) * t.height, 0.0);
  for (const InkPixel& p : pixels) {
    const int x = static_cast<int>(p.at.x) - box.x0, y = static_cast<int>(p.at.y) - box.y0;
    t.weights[static_cast<std::size_t>(y) * t.width + x] = p.weight;
    t.self += p.weight * p.weight;
  }
  const PixelCentre c = MarkerCentre(pixels);
  t.centre = {c.x - box.x0, c.y - box.y0};
  return t;
}

// The blob's coverage weights on a grid padded by a template's size, so
// that a template may stand anywhere it touches the blob.
class InkGrid {
 public:
  InkGrid(const std::vector<InkPixel>& pixels, const MarkerTemplate& t) {
    const PixelBox box = BoxOf(pixels);
    left_ = box.x0 - t.width, top_ = box.y0 - t.height;
    width_ = box.x1 - box.x0 + 1 + 2 * t.width, height_ = box.y1 - box.y0 + 1 + 2 * t.height;
    weights_.assign(static_cast<std::size_t>(width_) * height_, 0.0);
    for (const InkPixel& p : pixels)
      Cell(static_cast<int>(p.at.x) - left_, static_cast<int>(p.at.y) - top_) = p.weight;
  }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Left() const { return left_; }
  int Top() const { return top_; }
  // How well the template matches with its top left corner at (x, y).
  double Match(const MarkerTemplate& t, int x, int y) const {
    if (x < 0 || y < 0 || x + t.width > width_ || y + t.height > height_) return 0.0;
    double sum = 0;
    for (int v = 0; v < t.height; ++v) {
      const double* row = &weights_[static_cast<std::size_t>(y + v) * width_ + x];
      for (int u = 0; u < t.width; ++u) sum += t.At(u, v) * row[u];
    }
    return sum;
  }
  // Takes (sign -1) or gives back (+1) a template's ink at (x, y).
  void Apply(const MarkerTemplate& t, int x, int y, double sign) {
    for (int v = 0; v < t.height; ++v)
      for (int u = 0; u < t.width; ++u) Cell(x + u, y + v) += sign * t.At(u, v);
  }

 private:
  double& Cell(int x, int y) { return weights_[static_cast<std::size_t>(y) * width_ + x]; }
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  std::vector<double> weights_;
};

// Markers that overlap, found by matching the typical marker: the best
// place first, its ink taken away, and so on for `least` places and then
// while a place matches enough of the template (at most `most`); then
// each place is matched again with the others' ink taken away, and placed
// between pixels by the shape of its match.
std::vector<PixelCentre> MatchMarkers(const std::vector<InkPixel>& pixels, const MarkerTemplate& t,
                                      int least, int most) {
  // What is left of a hollow marker that others overlap is nearly all of
  // it; of a filled one, what the others leave may be little.
  const double kMatched = t.Hollow() ? 0.45 : 0.7;
  InkGrid grid(pixels, t);
  struct Place {
    int x, y;
  };
  const auto best = [&](int x0, int x1, int y0, int y1) {
    Place at{x0, y0};
    double top = -1;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (const double m = grid.Match(t, x, y); m > top) top = m, at = {x, y};
    return std::pair{at, top};
  };
  std::vector<Place> places;
  while (static_cast<int>(places.size()) < most) {
    const auto [at, match] = best(0, grid.Width() - t.width, 0, grid.Height() - t.height);
    if (static_cast<int>(places.size()) >= least && match < kMatched * t.self) break;
    places.push_back(at);
    grid.Apply(t, at.x, at.y, -1);
  }
  std::vector<PixelCentre> centres;
  for (Place& place : places) {
    grid.Apply(t, place.x, place.y, +1);  // the others' ink stays taken away
    place = best(place.x - 2, place.x + 2, place.y - 2, place.y + 2).first;
    // A parabola through the match beside the best place, each way.
    const auto between = [](double before, double here, double after) {
      const double curve = before - 2 * here + after;
      return curve < 0 ? std::clamp(0.5 * (before - after) / curve, -0.5, 0.5) : 0.0;
    };
    const double here = grid.Match(t, place.x, place.y);
    const double dx =
        between(grid.Match(t, place.x - 1, place.y), here, grid.Match(t, place.x + 1, place.y));
    const double dy =
        between(grid.Match(t, place.x, place.y - 1), here, grid.Match(t, place.x, place.y + 1));
    centres.push_back(
        {grid.Left() + place.x + dx + t.centre.x, grid.Top() + place.y + dy + t.centre.y});
    grid.Apply(t, place.x, place.y, -1);
  }
  return centres;
}

}  // namespace

MarkerSearch FindMarkers(const RunTable& runs, const PixelBuffer& picture, Colour background) {
  MarkerSearch found;
  std::vector<Run> all;
  std::vector<std::size_t> columnStart;
  for (int x = runs.Left(); x < runs.Right(); ++x) {
    columnStart.push_back(all.size());
    for (const RowSpan& rows : runs.Column(x)) all.push_back({x, rows});
  }
  columnStart.push_back(all.size());
  if (all.empty()) return found;

  // Pixels closer than kBridged pixels in both directions belong to one
  // blob: a marker's outline broken by a picture's compression (JPEG) stays
  // one marker, and markers that nearly touch are told apart as touching
  // ones are. Runs of a column go from the top down.
  Blobs blobs(all.size());
  for (std::size_t c = 0; c + 1 < columnStart.size(); ++c) {
    for (std::size_t back = 0; back <= static_cast<std::size_t>(kBridged) && back <= c; ++back) {
      std::size_t other = columnStart[c - back];
      const std::size_t otherEnd = columnStart[c - back + 1];
      for (std::size_t r = columnStart[c]; r < columnStart[c + 1]; ++r) {
        const RowSpan rows = all[r].rows;
        while (other < otherEnd && all[other].rows.y1 < rows.y0 - kBridged) ++other;
        for (std::size_t o = other; o < otherEnd && all[o].rows.y0 <= rows.y1 + kBridged; ++o)
          if (o != r) blobs.Join(r, o);
      }
    }
  }

  std::vector<Blob> byRoot(all.size());
  for (std::size_t r = 0; r < all.size(); ++r) {
    Blob& blob = byRoot[blobs.Root(r)];
    const RowSpan rows = all[r].rows;
    blob.runs.push_back(r);
    blob.area += rows.Length();
  }
  std::erase_if(byRoot, [](const Blob& b) { return b.runs.empty(); });

  // The typical marker: the median of the blobs of a few pixels or more.
  std::vector<double> areas;
  for (const Blob& b : byRoot)
    if (b.area >= 4) areas.push_back(b.area);
  if (areas.empty())
    for (const Blob& b : byRoot) areas.push_back(b.area);
  std::nth_element(areas.begin(), areas.begin() + static_cast<std::ptrdiff_t>(areas.size() / 2),
                   areas.end());
  const double typical = areas[areas.size() / 2];

  // The blob of the typical area stands for every marker's shape.
  const Blob& median = *std::find_if(byRoot.begin(), byRoot.end(),
                                     [typical](const Blob& b) { return b.area == typical; });
  const MarkerTemplate typicalMarker = TemplateOf(PixelsOf(median, all, picture, background));
  // How far a typical marker spreads along its longest direction: two
  // markers that overlap by more than half cover little more area than one,
  // but spread further. The median over the blobs of about the typical
  // area (the median blob among them).
  std::vector<double> spreads;
  for (const Blob& b : byRoot)
    if (b.area >= 0.7 * typical && b.area <= 1.3 * typical)
      spreads.push_back(LongestSpread(PixelsOf(b, all, picture, background)));
  std::nth_element(spreads.begin(),
                   spreads.begin() + static_cast<std::ptrdiff_t>(spreads.size() / 2),
                   spreads.end());
  const double typicalSpread = spreads[spreads.size() / 2];

  for (const Blob& blob : byRoot) {
    if (blob.area < 0.3 * typical) {
      ++found.specks;
      continue;
    }
    const int k = blob.area < 1.5 * typical
                      ? 1
                      : std::max(2, static_cast<int>(std::lround(blob.area / typical)));
    if (k > kMostTouching) {
      ++found.oversized;
      continue;
    }
    const std::vector<InkPixel> pixels = PixelsOf(blob, all, picture, background);
    if (k == 1 && !(LongestSpread(pixels) > 1.8 * typicalSpread)) {
      found.centres.push_back(MarkerCentre(pixels));
      continue;
    }
    // How many by their size and spread (a part of overlapping hollow
    // markers spreads far whatever it holds: their area, which overlaps
    // little, tells); where by the typical marker's shape, which places
    // hollow ones that overlap far better.
    const int least =
        typicalMarker.Hollow() ? std::max(k, 2) : CountMarkers(pixels, k, typicalSpread, 0);
    for (const PixelCentre c : MatchMarkers(pixels, typicalMarker, least,
                                            std::max(least, std::min(kMostTouching, least + 1))))
      found.centres.push_back(c);
  }
  std::sort(found.centres.begin(), found.centres.end(),
            [](PixelCentre a, PixelCentre b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  return found;
}

}  // namespace tracemont
