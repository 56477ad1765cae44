/*
 * Checks that a Tela turns terminal output bytes into the plain text of its current screen, which
 * texto_atual returns with rows joined by line feeds and trailing blanks and blank bottom rows
 * left out. Each parameterised case feeds its writes in order to one fresh Tela, and many cases
 * cut the same input inside escape sequences, UTF-8 characters or strings, so the text must not
 * depend on where a write ends. The cases assume a default screen of 120 columns and 200 rows.
 * Further tests cover reads kept within each write's exact buffer, long redraw streams fed whole
 * and in slices, query replies drained through respostas, move and reassignment, and sizes below
 * one.
 */
#include "zn/pty/tela.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace zn {
namespace {

// Builds n copies of s back to back; n of zero gives an empty string. Used for large writes and
// for long parameter lists such as 14 copies of ";0".
std::string rep(std::size_t n, const std::string& s) {
  std::string r;
  for (std::size_t i = 0; i < n; ++i)
    r += s;
  return r;
}

// One Tela gets every write, so an open sequence, a partial character or a pending combining mark
// carries from one write into the next; only the screen after the last write is returned.
std::string tela_de(const std::vector<std::string>& escritas) {
  Tela tela;
  for (const auto& e : escritas)
    tela.alimentar(e);
  return tela.texto_atual();
}

// 199 numbered lines, leaving the cursor on the last row of the screen.
std::string encher_ate_o_fim() {
  std::string s;
  // On 200 rows, 199 CR LF pairs move the cursor from row 1 to row 200, leaving l0 to l198 on rows
  // 1 to 199. A later wrap on row 200 scrolls once, which drops l0; the scroll case therefore
  // expects linhas_numeradas(1, 199).
  for (int i = 0; i < 199; ++i)
    s += "l" + std::to_string(i) + "\r\n";
  return s;
}

// The end bound is exclusive, and each line ends with a bare line feed as in texto_atual's output;
// for example, (1, 199) gives l1 up to l198.
std::string linhas_numeradas(int de, int ate) {
  std::string s;
  for (int i = de; i < ate; ++i)
    s += "l" + std::to_string(i) + "\n";
  return s;
}

// One case: the name becomes the test's suffix, the writes are fed in order, and texto is the
// exact expected screen text.
struct Transcricao {
  const char* nome;
  std::vector<std::string> escritas;
  std::string texto;
};

class Transcricoes : public ::testing::TestWithParam<Transcricao> {};

TEST_P(Transcricoes, GiveThePlainScreenText) {
  // Compares the whole text, so an extra blank, a missing replacement character or a stray newline
  // fails the case.
  EXPECT_EQ(tela_de(GetParam().escritas), GetParam().texto);
}

const std::string kEuro = "\xE2\x82\xAC";
const std::string kAcento = "\xC3\xA9";        // é
const std::string kAgudo = "\xCC\x81";         // combining acute accent
const std::string kNi = "\xE6\x97\xA5";        // 日, two columns
const std::string kHon = "\xE6\x9C\xAC";       // 本, two columns
const std::string kRiso = "\xF0\x9F\x98\x80";  // 😀, two columns

// A soft wrap comes back joined: 130 A on 120 columns reads as one line of 130, while a hard CR LF
// after exactly 120 columns still gives a line break. Broken UTF-8 shows as U+FFFD, and a case
// passes only if it shows the same text whichever way its writes are cut. The parameter and REP
// cases keep the screen text as shown, with an over-long sequence dropped whole.
INSTANTIATE_TEST_SUITE_P(
    Casos, Transcricoes,
    ::testing::Values(
        // Soft wraps.
        Transcricao{"LongLineWrapsAndJoins", {std::string(130, 'A')}, std::string(130, 'A')},
        Transcricao{"ExactWidthThenCrLfDoesNotJoin",
                    {std::string(120, 'B') + "\r\nC"},
                    std::string(120, 'B') + "\nC"},
        Transcricao{"WrapOnTheLastRowScrolls",
                    {encher_ate_o_fim() + std::string(130, 'D')},
                    linhas_numeradas(1, 199) + std::string(130, 'D')},
        Transcricao{"SpaceAtTheBreakIsKept", {std::string(119, 'a') + " b"}, std::string(119, 'a') + " b"},
        Transcricao{"EraseToEndUndoesTheWrap",
                    {std::string(130, 'A') + "\x1b[1;1H\x1b[Kshort"},
                    "short\n" + std::string(10, 'A')},
        // Wide characters.
        Transcricao{"WideCharacters", {kNi + kHon + "!"}, kNi + kHon + "!"},
        Transcricao{"WideCharacterThatDoesNotFitWraps",
                    {std::string(119, 'a') + kNi + "x"},
                    std::string(119, 'a') + kNi + "x"},
        Transcricao{"NarrowOverWideBlanksItsOtherHalf", {kNi + kHon + "\rx"}, "x " + kHon},
        Transcricao{"SplitFourByteWideCharacter", {"\xF0\x9F", "\x98\x80", "z"}, kRiso + "z"},
        // Cursor addressing.
        Transcricao{"AbsolutePositions", {"\x1b[3;5Hx\x1b[1;1Hy\x1b[2;2Hz"}, "y\n z\n    x"},
        Transcricao{"RelativeMoves", {"abc\x1b[2D\x1b[1Bq\x1b[1A\x1b[3Cr"}, "abc  r\n q"},
        Transcricao{"Tabs", {"a\tb"}, "a       b"},
        // Erase in line and in display.
        Transcricao{"EraseLineToEnd", {"hello world\x1b[6D\x1b[K"}, "hello"},
        Transcricao{"EraseLineToStart", {"hello world\x1b[6D\x1b[1K"}, "      world"},
        Transcricao{"EraseWholeLine", {"hello\r\nworld\x1b[1;3H\x1b[2K"}, "\nworld"},
        Transcricao{"EraseDisplayBelow", {"a\r\nb\r\nc\x1b[2;1H\x1b[J"}, "a"},
        Transcricao{"EraseDisplayAbove", {"a\r\nb\r\nc\x1b[2;1H\x1b[1J"}, "\n\nc"},
        Transcricao{"EraseDisplayAll", {"a\r\nb\x1b[2J"}, ""},
        Transcricao{"InsertAndDeleteCharacters",
                    {"abcdef\x1b[1;3H\x1b[2P\r\nabcdef\x1b[2;3H\x1b[2@"},
                    "abef\nab  cdef"},
        Transcricao{"InsertAndDeleteLines", {"1\r\n2\r\n3\r\n4\x1b[2;1H\x1b[L\x1b[4;1H\x1b[M"}, "1\n\n2\n4"},
        // Scroll regions.
        Transcricao{"ScrollRegionUp", {"1\r\n2\r\n3\r\n4\r\n5\x1b[2;4r\x1b[4;1H\nX"}, "1\n3\n4\nX\n5"},
        Transcricao{"ScrollRegionDownByReverseIndex",
                    {"1\r\n2\r\n3\r\n4\r\n5\x1b[2;4r\x1b[2;1H\x1bMX"},
                    "1\nX\n2\n3\n5"},
        Transcricao{"WrapInsideScrollRegion",
                    {"top\r\n\r\n\r\nbottom\x1b[2;3r\x1b[3;1H" + std::string(125, 'r')},
                    "top\n" + std::string(125, 'r') + "\nbottom"},
        // Alternate screen.
        Transcricao{
            "AlternateScreenShowsItsOwnText", {"principal\x1b[?1049h\x1b[Halternativa"}, "alternativa"},
        Transcricao{
            "LeavingTheAlternateScreenRestores", {"principal\x1b[?1049h\x1b[Halt\x1b[?1049l"}, "principal"},
        Transcricao{"AlternateScreenStartsBlank", {"principal\x1b[?1049h"}, ""},
        // Writes split anywhere.
        Transcricao{"SplitInsideCsi", {"ab\x1b[", "2;3", "Hc"}, "ab\n  c"},
        Transcricao{"SplitAfterEsc", {"ab\x1b", "[2Jc"}, "  c"},
        Transcricao{"SplitInsideOsc", {"\x1b]0;tit", "ulo\x07ok"}, "ok"},
        Transcricao{"SplitInsideUtf8", {"\xE2", "\x82", "\xAC!"}, kEuro + "!"},
        Transcricao{"SlicesOfALargeWriteKeepCharactersWhole", {rep(5000, kAcento)}, rep(5000, kAcento)},
        Transcricao{"CombiningMark", {"e" + kAgudo + "x"}, "e" + kAgudo + "x"},
        Transcricao{"CombiningMarkInALaterWrite", {"\x1b[2;1He", kAgudo}, "\ne" + kAgudo},
        Transcricao{"OnlyTheLastUnitWaitsWithAnUnfinishedCharacter",
                    {"\xFF\xB1\xB1\xF2"},
                    "\xEF\xBF\xBD\xEF\xBF\xBD"},
        Transcricao{"BrokenBytesKeepTheirReplacementsWhereverTheWritesFall",
                    {"a\xE2\x82", "\xF0", "\x9F", "b"},
                    "a\xEF\xBF\xBD\xEF\xBF\xBD"
                    "b"},
        Transcricao{"CombiningMarkCutInTwoOnTheLastColumn",
                    {std::string(119, '.') + "e\xCC", "\x81!"},
                    std::string(119, '.') + "e" + kAgudo + "!"},
        Transcricao{"CombiningMarkCutInTwoOnABrokenByteInTheLastColumn",
                    {std::string(119, '.') + "\xA0\xCC", "\x87!"},
                    std::string(119, '.') + "\xEF\xBF\xBD\xCC\x87!"},
        // Unknown or ignored input.
        Transcricao{"UnknownSequencesAreIgnored",
                    {"a\x1b[?9999h\x1b]7717;120;200\x07\x1bP+q544e\x1b\\\x1b[999z\x1b[38;2;1;2;3mb\x1b[0m"},
                    "ab"},
        Transcricao{"ApplicationStringsAreDropped",
                    {"a\x1b_Gf=100;AAAA\x1b\\b\x1b^pm\x1b\\c\x1bXsos\x1b\\d"},
                    "abcd"},
        Transcricao{
            "ApplicationStringSplitAcrossWrites", {"a\x1b", "_G", "f=1\x1b", "\\b\x1b", "[2;1Hc"}, "ab\nc"},
        Transcricao{"ApplicationStringEndedByAnotherSequence",
                    {"a\x1b_junk\x1b[2;1Hb\x1b_x\x18"
                     "c"},
                    "a\nbc"},
        Transcricao{"StringOpenedByTheEscThatEndsAnotherSplitThere", {"a\x1b_x\x1b", "^pm\x1b\\b"}, "ab"},
        Transcricao{"C1ControlsWrittenAsCharactersAreDropped",
                    {"\n\xC2\x82x\xC2\x9B"
                     "2Jy"},
                    "\nx2Jy"},
        Transcricao{"C1ControlAfterAWriteBoundary",
                    {"ab",
                     "\xC2\x82"
                     "c"},
                    "abc"},
        // libvterm holds 16 parameters per sequence and crashes on a 17th.
        Transcricao{"SixteenParametersAreKept", {"\x1b[2;3" + rep(14, ";0") + "Hx"}, "\n  x"},
        Transcricao{"SeventeenParametersDropTheSequence", {"a\x1b[" + rep(16, ";") + "mb"}, "ab"},
        Transcricao{"TooManyParametersAcrossWrites", {"a\x1b[1", rep(9, ":1"), rep(9, ";"), "2Hb"}, "ab"},
        // libvterm's REP never ends when what it would repeat has no width.
        Transcricao{"RepeatRepeatsTheLastCharacter", {"ab\x1b[3bc"}, "abbbbc"},
        Transcricao{"RepeatAfterAWriteBoundary", {"ab\x1b[", "3", "b", "c"}, "abbbbc"},
        Transcricao{"RepeatWithNothingBeforeIsIgnored", {"\x1b[b", "x\x1b#8\x1b[2Jy"}, " y"},
        Transcricao{"RepeatAfterTheScreenTestPatternOnly", {"\x1b#8\x1b[2J\x1b[H\x1b[3bz"}, "z"},
        Transcricao{"RepeatOfAMarkWithNothingToJoinIsIgnored", {"a\x1b[5C" + kAgudo + "\x1b[3bz"}, "a     z"},
        // libvterm reads past the write on controls between ESC and the "\" that ends a string.
        Transcricao{"ControlInsideTheTerminatorOfADeviceString", {"a\x1bP\x1b\x10\\b"}, "ab"},
        Transcricao{
            "ControlInsideTheTerminatorOfADeviceStringAcrossWrites", {"a\x1bP", "\x1b\x10", "\\b"}, "ab"},
        Transcricao{
            "ControlsInsideTheTerminatorOfATitleAcrossWrites", {"a\x1b]0;t\x1b", "\x7f\n", "\\b"}, "ab"},
        // DEC line drawing applies to ASCII after a multi-byte character too,
        // in the same write or the next.
        Transcricao{"LineDrawingAfterAMultiByteCharacter",
                    {"\x1b(0q" + kAcento + "qx\x1b(Bq"},
                    "\xE2\x94\x80" + kAcento + "\xE2\x94\x80\xE2\x94\x82q"},
        Transcricao{"LineDrawingAfterAMultiByteCharacterAcrossWrites",
                    {"\x1b(0q" + kAcento + "q", "x\x1b(Bq"},
                    "\xE2\x94\x80" + kAcento + "\xE2\x94\x80\xE2\x94\x82q"},
        Transcricao{"InvalidUtf8BecomesReplacement",
                    {"a\xFF"
                     "b"},
                    "a\xEF\xBF\xBD"
                    "b"},
        // A control inside a broken sequence: the same text however the writes fall.
        Transcricao{"BrokenSequenceBeforeAControl", {std::string("_\xC0\0H", 4)}, "_\xEF\xBF\xBDH"},
        Transcricao{
            "BrokenSequenceBeforeAControlInALaterWrite", {"_", std::string("\xC0\0H", 3)}, "_\xEF\xBF\xBDH"},
        // Trailing blanks and blank rows at the bottom are left out.
        Transcricao{"TrailingBlanksDropped", {"abc   \r\n\r\n\r\nx   \r\n\r\n   "}, "abc\n\n\nx"}),
    [](const ::testing::TestParamInfo<Transcricao>& p) { return std::string(p.param.nome); });

// libvterm reads past the end of a write when controls stand between the ESC
// and the "\" that end a device or title string. Each write here sits in a
// buffer of exactly its size, so the address sanitizer sees such a read.
TEST(Tela, ControlsInsideAStringTerminatorStayWithinTheWrite) {
  // Each string ends a device or title string with ESC, a control byte and then a backslash. The
  // copy into a heap block of exactly the write's size makes any read one byte past it land
  // outside the allocation, where the address sanitizer reports it.
  for (const std::string& escrita : {std::string("a\x1bP\x1b\x10\\b"), std::string("a\x1b]0;t\x1b\x7f\\b")}) {
    const auto exata = std::make_unique<char[]>(escrita.size());
    std::memcpy(exata.get(), escrita.data(), escrita.size());
    Tela tela;
    tela.alimentar(std::string_view(exata.get(), escrita.size()));
    EXPECT_EQ(tela.texto_atual(), "ab");
  }
}

TEST(Tela, ManyRedrawsShowTheLastFrame) {
  std::string fluxo;
  std::string ultimo;
  // 400 frames. Each clears the screen, writes 30 coloured lines on rows 1 to 30, and redraws row
  // 200 with (quadro % 120) equals signs, so the colours, clears and moves repeat many times over.
  for (int quadro = 0; quadro < 400; ++quadro) {
    fluxo += "\x1b[H\x1b[2J";
    ultimo.clear();
    for (int l = 0; l < 30; ++l) {
      const std::string texto = "quadro " + std::to_string(quadro) + " linha " + std::to_string(l);
      fluxo +=
          "\x1b[" + std::to_string(l + 1) + ";1H\x1b[3" + std::to_string(l % 8) + "m" + texto + "\x1b[0m";
      // Only the last frame's lines survive in ultimo: it is cleared at the start of every frame.
      ultimo += (l > 0 ? "\n" : "") + texto;
    }
    // A status line that the next frame redraws in place.
    fluxo += "\x1b[200;1H\x1b[2K" + std::string(static_cast<std::size_t>(quadro % 120), '=');
  }
  Tela em_uma_escrita;
  em_uma_escrita.alimentar(fluxo);
  const std::string esperado = ultimo + std::string(170, '\n') + std::string(399 % 120, '=');
  EXPECT_EQ(em_uma_escrita.texto_atual(), esperado);

  Tela aos_pedacos;
  // Seven-byte slices cut escape sequences, colour codes and text at shifting points; the screen
  // must match the one-write result exactly.
  for (std::size_t i = 0; i < fluxo.size(); i += 7)
    aos_pedacos.alimentar(std::string_view(fluxo).substr(i, 7));
  EXPECT_EQ(aos_pedacos.texto_atual(), esperado);
}

TEST(Tela, AnswersTerminalQueries) {
  Tela tela;
  tela.alimentar("\x1b[c");
  // The device attributes query gets its reply queued, and respostas hands the queue over and
  // empties it, so an immediate second call returns nothing.
  EXPECT_EQ(tela.respostas(), "\x1b[?1;2c");
  EXPECT_EQ(tela.respostas(), "");
  // Replies from one write come back in the order of their queries. The position report gives the
  // 1-based row and column set just before it (3;7), and the status query answers 0n. The queries
  // themselves put nothing on the screen.
  tela.alimentar("\x1b[3;7H\x1b[6nxy\x1b[5n");
  EXPECT_EQ(tela.respostas(), "\x1b[3;7R\x1b[0n");
  // xy starts at row 3, column 7, which reads as two line feeds, then six spaces, then xy.
  EXPECT_EQ(tela.texto_atual(), "\n\n      xy");
}

TEST(Tela, AFreshScreenReplacesAnOldOne) {
  Tela tela;
  tela.alimentar("velha\x1b[?1049h");
  // The moved-to Tela keeps the alternate screen that was switched on before the move, so "nova"
  // is written over a blank alternate screen and "velha" does not show.
  Tela movida = std::move(tela);
  movida.alimentar("\x1b[Hnova");
  EXPECT_EQ(movida.texto_atual(), "nova");
  // Assigning a default Tela gives a blank main screen that still accepts writes afterwards.
  movida = Tela();
  EXPECT_EQ(movida.texto_atual(), "");
  movida.alimentar("ok");
  EXPECT_EQ(movida.texto_atual(), "ok");
}

TEST(Tela, SizesBelowOneCountAsOne) {
  // Both sizes are below one and count as one, giving one row and one column. Each character then
  // takes the only cell, and the CR LF scrolls "ab" away, so only d remains.
  Tela tela(0, -3);
  tela.alimentar("ab\r\ncd");
  EXPECT_EQ(tela.texto_atual(), "d");
}

}  // namespace
}  // namespace zn
