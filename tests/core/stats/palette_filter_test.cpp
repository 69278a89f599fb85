// The palette file and the picture filters of the density tones.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "stats/palette.h"
#include "stats/picture_filter.h"

namespace tracemont {
namespace {

TEST(Palettes, LinesOfDecimalColoursWithAnySeparatorAndMalformedLinesSkipped) {
  const std::vector<Palette> palettes = ParsePalettes(
      "255 65280\t16711680\r\n"
      "\n"
      "1,2;3|4\n"
      "12 abc 13\n"          // not numbers: skipped
      "4294967295 -1\n"      // -1 is not a colour
      "4278190335\n"         // high byte dropped
      "   \n"
      "7");
  ASSERT_EQ(palettes.size(), 4u);
  EXPECT_EQ(palettes[0], (Palette{255, 65280, 16711680}));
  EXPECT_EQ(palettes[1], (Palette{1, 2, 3, 4}));
  EXPECT_EQ(palettes[2], (Palette{255}));
  EXPECT_EQ(palettes[3], (Palette{7}));
}

TEST(Palettes, AMissingFileGivesNoneAndSteppingWrapsRound) {
  EXPECT_TRUE(LoadPalettes("/nonexistent/StrRes/bgcolors.txt").empty());
  const std::string path = ::testing::TempDir() + "bgcolors_test.txt";
  std::ofstream(path) << "1 2\n3\n4 5 6\n";
  const std::vector<Palette> list = LoadPalettes(path);
  std::remove(path.c_str());
  ASSERT_EQ(list.size(), 3u);

  EXPECT_EQ(StepPalette(list, {0}, 1), list[0]);  // a palette not in the list
  EXPECT_EQ(StepPalette(list, {0}, -1), list[2]);
  EXPECT_EQ(StepPalette(list, list[2], 1), list[0]);
  EXPECT_EQ(StepPalette(list, list[0], -1), list[2]);
  EXPECT_EQ(StepPalette({}, {9}, 1), (Palette{9}));  // no file: the palette stays
}

PixelBuffer Checker() {
  PixelBuffer b = PixelBuffer::Filled(3, 3, Rgb(0, 0, 0));
  b.At(1, 1) = Rgb(90, 180, 255);
  b.At(0, 0) = Rgb(200, 100, 30);
  return b;
}

TEST(PictureFilters, EachFilterWorksPixelByPixel) {
  struct Case {
    PictureFilter filter;
    Colour centre;  // the pixel (1, 1) after filtering
    Colour corner;  // the pixel (0, 0)
  };
  const Case cases[] = {
      {PictureFilter::kNone, Rgb(90, 180, 255), Rgb(200, 100, 30)},
      // Mean of the 3 x 3 block; the border keeps its pixels.
      {PictureFilter::kBlur, Rgb((90 + 200) / 9, (180 + 100) / 9, (255 + 30) / 9), Rgb(200, 100, 30)},
      // 2 centre - neighbours / 8, at most 255.
      {PictureFilter::kSharpen, Rgb(180 - 200 / 8, 255, 255), Rgb(200, 100, 30)},
      {PictureFilter::kContrast, Rgb(75, 216, 255), Rgb(240, 83, 25)},
      {PictureFilter::kGrey, Rgb(158, 158, 158), Rgb(125, 125, 125)},
      {PictureFilter::kInvert, Rgb(165, 75, 0), Rgb(55, 155, 225)},
  };
  for (const Case& c : cases) {
    PixelBuffer b = Checker();
    ApplyPictureFilter(b, c.filter);
    EXPECT_EQ(b.At(1, 1), c.centre) << static_cast<int>(c.filter);
    EXPECT_EQ(b.At(0, 0), c.corner) << static_cast<int>(c.filter);
  }
  EXPECT_EQ(PictureFilterOf(9), PictureFilter::kNone);
  EXPECT_EQ(PictureFilterOf(4), PictureFilter::kGrey);
}

}  // namespace
}  // namespace tracemont
