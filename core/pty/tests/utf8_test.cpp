/*
 * Checks that Utf8Chunker, fed a stream in pieces, returns only whole characters. Each case lists
 * the chunks pushed into one chunker and the text each push must return. An unfinished sequence at
 * a chunk's end comes out empty until later bytes complete it, and bytes that cannot be valid come
 * out as kSubstituto.
 */
#include "zn/pty/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zn {
namespace {

const std::string kSubstituto = "\xEF\xBF\xBD";

struct Caso {
  const char* nome;
  std::vector<std::string> pedacos;
  std::vector<std::string> textos;  // one per push
};

class Chunker : public ::testing::TestWithParam<Caso> {};

TEST_P(Chunker, CutsOnCharacterBoundaries) {
  // One chunker serves the whole case, because held-back bytes must carry from one push to the
  // next.
  Utf8Chunker c;
  const Caso& caso = GetParam();
  // Guards the table itself, since unequal lists would index past the end of textos.
  ASSERT_EQ(caso.pedacos.size(), caso.textos.size());
  for (std::size_t i = 0; i < caso.pedacos.size(); ++i) {
    EXPECT_EQ(c.push(caso.pedacos[i]), caso.textos[i]) << "push " << i;
  }
}

// For example, in BrokenByNextChunk the push of "x" plus two held bytes returns just "x". The next
// push "y" does not continue them, so they come out as one kSubstituto before "y". Each instance
// is named from Caso::nome.
INSTANTIATE_TEST_SUITE_P(
    Casos, Chunker,
    ::testing::Values(
        Caso{"Ascii", {"abc", "def"}, {"abc", "def"}},
        Caso{"EuroOneThenTwo", {"\xE2", "\x82\xAC"}, {"", "\xE2\x82\xAC"}},
        Caso{"EuroTwoThenOne",
             {"a\xE2\x82",
              "\xAC"
              "b"},
             {"a",
              "\xE2\x82\xAC"
              "b"}},
        Caso{"LoneContinuation",
             {"ab\x80"
              "cd",
              "e"},
             {"ab" + kSubstituto + "cd", "e"}},
        Caso{"FourByteHeldBack", {"ok\xF0\x9F", "\x98\x80"}, {"ok", "\xF0\x9F\x98\x80"}},
        Caso{"FourByteOneAtATime", {"\xF0", "\x9F", "\x98", "\x80"}, {"", "", "", "\xF0\x9F\x98\x80"}},
        // A held-back start that the next chunk does not continue is invalid.
        Caso{"BrokenByNextChunk", {"x\xE2\x82", "y"}, {"x", kSubstituto + "y"}},
        // Bytes that can never start a character are not held back.
        Caso{"InvalidTailIsReplaced", {"a\xF0\x80", "b"}, {"a" + kSubstituto + kSubstituto, "b"}},
        Caso{"SurrogateIsInvalid", {"\xED\xA0", "\x80"}, {kSubstituto + kSubstituto, kSubstituto}},
        Caso{"InvalidBeforeUnfinished", {"\xFF\xC3", "\xA9"}, {kSubstituto, "\xC3\xA9"}}),
    [](const ::testing::TestParamInfo<Caso>& p) { return std::string(p.param.nome); });

}  // namespace
}  // namespace zn
