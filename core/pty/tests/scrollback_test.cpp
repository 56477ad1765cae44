#include "zn/pty/scrollback.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zn {
namespace {

const std::string kMarca1 = "\x1b]7717;80;24\x07";
const std::string kMarca2 = "\x1b]7717;100;30\x07";
const std::string kMarca3 = "\x1b]7717;120;200\x07";

TEST(Scrollback, EvictsOnlyBeyondCapacity) {
  Scrollback cheio(10);
  cheio.push("0123456789");
  EXPECT_EQ(cheio.dropped(), 0u);
  EXPECT_EQ(cheio.snapshot(), "0123456789");

  Scrollback excesso(10);
  excesso.push("0123456");
  excesso.push("789AB");
  EXPECT_EQ(excesso.dropped(), 2u);
  // No line feed in the window: the copy stays whole.
  EXPECT_EQ(excesso.snapshot(), "23456789AB");

  Scrollback grande(4);
  grande.push("ab");
  grande.push("0123456789");
  EXPECT_EQ(grande.dropped(), 8u);
  EXPECT_EQ(grande.snapshot(), "6789");
}

TEST(Scrollback, WrapsAroundTheRingManyTimes) {
  Scrollback s(7);
  std::string tudo;
  for (int i = 0; i < 50; ++i) {
    const std::string pedaco(static_cast<std::size_t>(i % 5 + 1), static_cast<char>('a' + i % 26));
    s.push(pedaco);
    tudo += pedaco;
  }
  EXPECT_EQ(s.dropped(), tudo.size() - 7);
  EXPECT_EQ(s.snapshot(), tudo.substr(tudo.size() - 7));
}

TEST(Scrollback, SnapshotBeforeEvictionIsTheBytesAsPushed) {
  Scrollback s(100);
  s.push("meio de linha\r\nfim");
  EXPECT_EQ(s.snapshot(), "meio de linha\r\nfim");
}

TEST(Scrollback, SnapshotAfterEvictionStartsAtALine) {
  Scrollback s(12);
  s.push("xxxxxxxx");
  s.push("abc\r\ndef\r\n");  // window: "xxabc\r\ndef\r\n"
  EXPECT_EQ(s.snapshot(), "def\r\n");

  Scrollback so_no_fim(6);
  so_no_fim.push("0123456789\n");  // the only line feed is the last byte
  EXPECT_EQ(so_no_fim.snapshot(), "56789\n");
}

TEST(Scrollback, OnlyTheNewestMarkThatScrolledOutSurvives) {
  // The window ends up starting three bytes before the third mark: marks 1
  // and 2 have scrolled out, mark 3 is still retained.
  Scrollback s((kMarca3 + "c\nx\n").size() + 3);
  s.push(kMarca1 + "a\n");
  s.push(kMarca2 + "b\n");
  s.push(kMarca3 + "c\n");
  s.push("x\n");
  EXPECT_EQ(s.snapshot(), kMarca2 + kMarca3 + "c\nx\n");
}

TEST(Scrollback, MarkStillInTheWindowIsNotRepeated) {
  Scrollback s(40);
  s.push("velho\n");
  s.push(std::string(20, '-') + "\n" + kMarca3 + "novo\n");
  ASSERT_GT(s.dropped(), 0u);
  EXPECT_EQ(s.snapshot(), kMarca3 + "novo\n");
}

TEST(Scrollback, MarksAreRecognisedOnlyWhole) {
  // BEL missing in this chunk: stored as output, never replayed as a mark.
  Scrollback cortada(8);
  cortada.push("\x1b]7717;9;9");
  cortada.push("\x07z\n");
  cortada.push(std::string(8, '='));
  EXPECT_EQ(cortada.snapshot(), std::string(8, '='));

  // Shorter than the prefix: never scanned, even when it completes one.
  Scrollback curta(8);
  curta.push("\x1b]77");
  curta.push("17;1;1\x07");
  curta.push("\n" + std::string(8, '='));
  EXPECT_EQ(curta.snapshot(), std::string(8, '='));

  // Two marks in one chunk are both recognised.
  Scrollback duas(4);
  duas.push(kMarca1 + kMarca2 + "\nfim\n");
  EXPECT_EQ(duas.snapshot(), kMarca2 + "fim\n");
}

TEST(Scrollback, ZeroCapacityKeepsOnlyTheMark) {
  Scrollback s(0);
  s.push(kMarca1 + "texto\n");
  EXPECT_EQ(s.dropped(), kMarca1.size() + 6);
  EXPECT_EQ(s.snapshot(), kMarca1);
}

}  // namespace
}  // namespace zn
