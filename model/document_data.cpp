/*
 * Builds, moves and clears a document's stored record, and decides which series and areas are
 * dropped before writing. The axes and indents hold plain pointers to the record's own visual
 * parameters, so every construction and move ends with BindVisu.
 */
#include "model/document_data.h"

#include <algorithm>

#include "base/string_ids.h"
#include "base/text.h"

namespace tracemont {

DocumentData::DocumentData()
    : title(LoadStr(str::kDefaultTitle)),
      comment(LoadStr(str::kDefaultComment)),
      indents{CIndent::OfKind(0), CIndent::OfKind(1), CIndent::OfKind(2), CIndent::OfKind(3)} {
  BindVisu();
}

// This delegates to move assignment, which does the rebinding.
DocumentData::DocumentData(DocumentData&& other) noexcept { *this = std::move(other); }

DocumentData& DocumentData::operator=(DocumentData&& other) noexcept {
  if (this == &other) return *this;
  visu = std::move(other.visu);
  title = std::move(other.title);
  comment = std::move(other.comment);
  series = std::move(other.series);
  areas = std::move(other.areas);
  functions = std::move(other.functions);
  commentaries = std::move(other.commentaries);
  // The copied indents still point at the other record's visual parameters until BindVisu below
  // repoints them.
  indents = other.indents;
  axisX = std::move(other.axisX);
  axisY = std::move(other.axisY);
  editor = std::move(other.editor);
  histo = std::move(other.histo);
  legend = other.legend;
  inches = other.inches;
  pageWidth = other.pageWidth;
  pageHeight = other.pageHeight;
  folder = std::move(other.folder);
  BindVisu();
  return *this;
}

void DocumentData::ClearObjects() {
  series.clear();
  areas.clear();
  functions.clear();
  commentaries.clear();
}

void DocumentData::BindVisu() {
  axisX.visu = &visu;
  axisY.visu = &visu;
  for (CIndent& indent : indents) indent.visu = &visu;
}

bool IsPurgeable(const CPlotDot& series) { return series.visible && series.PointCount() == 0; }

bool IsPurgeable(const CPlotClip& area) {
  const std::vector<Point>& o = area.Outline();
  // An outline of fewer than four points is purgeable without being measured.
  if (o.size() < 4) return true;
  // The polygon's own extent: the stored bounds carry drawing margins.
  const auto [minX, maxX] = std::minmax_element(o.begin(), o.end(),
                                                [](Point a, Point b) { return a.x < b.x; });
  const auto [minY, maxY] = std::minmax_element(o.begin(), o.end(),
                                                [](Point a, Point b) { return a.y < b.y; });
  // The extents are compared in 64 bits, so that subtracting far-apart int coordinates cannot
  // overflow. Line width 5 and frame width 3 give 20, so an area only 19 units wide is dropped.
  const std::int64_t least = 4LL * std::max(area.lineWidth, area.frameWidth);
  return static_cast<std::int64_t>(maxX->x) - minX->x < least ||
         static_cast<std::int64_t>(maxY->y) - minY->y < least;
}

}  // namespace tracemont
