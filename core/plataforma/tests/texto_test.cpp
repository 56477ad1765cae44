#include "zn/texto.hpp"

#include <gtest/gtest.h>

namespace zn {
namespace {

TEST(Texto, Utf8LossyReplacesEachMaximalInvalidSubpart) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Caso {
    std::string entrada, esperado;
  };
  const Caso casos[] = {
      {"plain", "plain"},
      {"s\xC3\xA3o \xE2\x82\xAC \xF0\x9F\x98\x80", "s\xC3\xA3o \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"a\xFF"
       "b",
       "a" + fffd + "b"},
      {"\xC3", fffd},      // truncated at the end
      {"\xE2\x82", fffd},  // one replacement for the partial sequence
      {"\xE2\x82x", fffd + "x"},
      {"\xED\xA0\x80", fffd + fffd + fffd},             // surrogate: each byte on its own
      {"\xC0\xAF", fffd + fffd},                        // overlong
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
  };
  for (const auto& c : casos) {
    EXPECT_EQ(utf8_lossy(c.entrada), c.esperado);
    EXPECT_EQ(utf8_valido(c.entrada), c.entrada == c.esperado);
  }
}

TEST(Texto, ContarCaracteres) {
  EXPECT_EQ(contar_caracteres(""), 0u);
  EXPECT_EQ(contar_caracteres("s\xC3\xA3o"), 3u);
  EXPECT_EQ(contar_caracteres("\xF0\x9F\x98\x80!"), 2u);
}

TEST(Texto, AparaRemovesUnicodeWhiteSpaceAtBothEnds) {
  struct Caso {
    std::string entrada, esperado;
  };
  const Caso casos[] = {
      {"  pro \n", "pro"},
      {"\t\r\n", ""},
      {"", ""},
      {"a b", "a b"},
      {"\xC2\xA0plus\xE3\x80\x80", "plus"},  // no-break and ideographic spaces
      {"\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},    // zero-width space is not white space
      {" \xFF ", "\xFF"},                    // invalid bytes stay
      {"\xE3\x80", "\xE3\x80"},              // a truncated sequence is not white space
  };
  for (const auto& c : casos)
    EXPECT_EQ(aparar(c.entrada), c.esperado) << c.entrada;
}

}  // namespace
}  // namespace zn
