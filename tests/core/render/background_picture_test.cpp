/*
 * Checks where PaintPage puts a background picture. For each combination of the shown, stretched
 * and centred flags, the recording surface must hold either no picture or a picture as the second
 * operation, right after the white page fill. A stretched picture fills the plot rectangle;
 * otherwise it keeps a 100 by 50 size, anchored at the plot's top-left corner or centred on the
 * plot.
 */
#include <gtest/gtest.h>

#include "base/recording_surface.h"
#include "model/document_data.h"
#include "render/page_painter.h"
#include "render/picture_placement.h"

namespace tracemont {
namespace {

using Kind = RecordedOp::Kind;

class FixedPicture final : public Picture {
 public:
  Size PixelSize() const override { return {96, 48}; }  // 1 x 0.5 inch at 96 dpi
};

TEST(BackgroundPicture, IsPaintedOverTheWhitePageBeforeAnythingElseOnlyWhenShown) {
  DocumentData doc;
  LayoutPage(doc.pageWidth, doc.pageHeight, doc.axisX, doc.axisY, doc.indents);
  const FixedPicture picture;
  PagePaintOptions options;
  options.background = &picture;
  // The picture lies on the plot area inside the axes, not on the whole
  // page with its title and axis bands.
  doc.indents[1].flag = 1;
  const Rect plot = PlotRectOf(doc);
  ASSERT_NE(plot, PageRectOf(doc));
  const Point centre{(plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2};

  // Page y runs upward here: each unstretched destination has its top 50 above its bottom.
  struct Case {
    int shown, stretched, centred;
    bool painted;
    Rect dest;
  } const cases[] = {
      {0, 1, 0, false, {}},
      {1, 1, 0, true, plot},
      {1, 0, 0, true, {plot.left, plot.top, plot.left + 100, plot.top - 50}},
      {1, 0, 1, true, {centre.x - 50, centre.y + 25, centre.x + 50, centre.y - 25}},
  };
  for (const auto& c : cases) {
    doc.editor.pictureShown = c.shown;
    doc.editor.pictureStretched = c.stretched;
    doc.editor.pictureCentred = c.centred;
    RecordingSurface surface;
    PaintPage(doc, surface, options);
    ASSERT_EQ(surface.Count(Kind::Picture), c.painted ? 1u : 0u) << c.shown;
    if (!c.painted) continue;
    ASSERT_GE(surface.Ops().size(), 2u);
    EXPECT_EQ(surface.Ops()[0].kind, Kind::FillRegion);  // the white page
    EXPECT_EQ(surface.Ops()[1].kind, Kind::Picture);
    EXPECT_EQ(surface.Ops()[1].rect, c.dest) << c.stretched << c.centred;
  }
}

}  // namespace
}  // namespace tracemont
