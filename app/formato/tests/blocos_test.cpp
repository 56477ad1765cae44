// Usage series drawn as a line of block characters.
#include "zn/formato/grafico.hpp"

#include <gtest/gtest.h>

namespace zn::formato {
namespace {

TEST(Blocos, OneCellPerSliceOfTimeWithGapsAsSpaces) {
  // Ten cells of 100 s from 0 to 1000: a climb to 100 %, a reset drop, a
  // pause of three cells, then a lone reading.
  SerieUso s;
  s.trechos = {{{0, 0}, {100, 20}, {200, 40}, {300, 60}, {400, 100}, {450, 100}, {450, 0}, {500, 10}},
               {{900, 55}}};
  EXPECT_EQ(blocos(s, 0, 1000, 10), "▁▂▄▅█▁   ▅");
  // Twice as many cells: a cell without a reading takes the line through
  // its middle (75 s: 15 %, 375 s: 90 %); the last cell, after the lone
  // reading, knows nothing.
  EXPECT_EQ(blocos(s, 0, 1000, 20), "▁▂▂▃▄▅▅███▁       ▅ ");
}

TEST(Blocos, ScaleEdges) {
  SerieUso s;
  // Eight levels of 12.5 % each; below 0 and above 100 are clamped.
  s.trechos = {{{0, -5}, {10, 12.4}, {20, 12.5}, {30, 87.4}, {40, 250}}};
  EXPECT_EQ(blocos(s, 0, 50, 5), "▁▁▂▇█");
  EXPECT_EQ(blocos(s, 0, 50, 0), "");
  EXPECT_EQ(blocos(s, 50, 50, 5), "");
  EXPECT_EQ(blocos(SerieUso{}, 0, 50, 5), "     ");
}

}  // namespace
}  // namespace zn::formato
