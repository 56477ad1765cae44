/*
 * Checks tag parsing, the order in which environment variables are consulted, and the process-wide
 * language that t() reads. The language is shared by every test in this executable, so each test
 * that changes it sets Portuguese again before it ends.
 */
#include "zn/idioma.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace zn {
namespace {

TEST(Idioma, PortugueseUntilSet) {
  // Must run before anything in this executable changes the language.
  EXPECT_EQ(atual(), Idioma::pt);
  EXPECT_EQ(t("a", "b"), "a");
  definir(Idioma::en);
  EXPECT_EQ(t("a", "b"), "b");
  definir(Idioma::pt);
  EXPECT_EQ(t("a", "b"), "a");
}

TEST(Idioma, DeTag) {
  struct Caso {
    const char* tag;
    Idioma::Valor esperado;
  };
  // "ptx" is English because its third character is an ASCII letter; "   " trims to empty, and
  // empty is English.
  const Caso casos[] = {
      {"pt", Idioma::pt},    {"PT", Idioma::pt},         {"pt-BR", Idioma::pt},
      {"pt_PT", Idioma::pt}, {" pt ", Idioma::pt},       {"\u00a0pT\u2003", Idioma::pt},
      {"pt1", Idioma::pt},   {"pt\xc3\xa9", Idioma::pt},  // third byte not an ASCII letter
      {"en-US", Idioma::en}, {"es", Idioma::en},         {"ptx", Idioma::en},
      {"p", Idioma::en},     {"", Idioma::en},           {"   ", Idioma::en},
      {"xpt", Idioma::en},
  };
  for (const auto& c : casos)
    EXPECT_EQ(Idioma::de_tag(c.tag), c.esperado) << '"' << c.tag << '"';
}

TEST(Idioma, DoSistemaTakesTheFirstVariableThatNamesALanguage) {
  using O = std::optional<std::string>;
  EXPECT_EQ(Idioma::do_sistema(O("pt_PT:en"), O("en_US.UTF-8"), {}, {}), Idioma::pt);
  // Only the first entry of LANGUAGE counts, so en_GB wins even though LANG names Portuguese.
  EXPECT_EQ(Idioma::do_sistema(O("en_GB:pt"), {}, {}, O("pt_BR")), Idioma::en);
  EXPECT_EQ(Idioma::do_sistema(O(""), O("C"), O("POSIX"), O("pt_PT.UTF-8")), Idioma::pt);
  EXPECT_EQ(Idioma::do_sistema({}, {}, {}, O("fr_FR.UTF-8")), Idioma::en);
  EXPECT_EQ(Idioma::do_sistema({}, O("C"), {}, {}), Idioma::pt);  // nothing: Portuguese
  EXPECT_EQ(Idioma::do_sistema({}, {}, {}, {}), Idioma::pt);
}

TEST(Idioma, IdiomaPreferidoIsTheRawTagOrNone) {
  using O = std::optional<std::string>;
  EXPECT_EQ(idioma_preferido(O("pt_PT:en"), O("en_US.UTF-8"), {}, {}), O("pt_PT"));
  // ":en" has an empty first entry, so LANGUAGE is skipped, and LC_ALL "C" is skipped too; LANG
  // comes back whole, codeset included.
  EXPECT_EQ(idioma_preferido(O(":en"), O("C"), {}, O("es_ES.UTF-8")), O("es_ES.UTF-8"));
  EXPECT_EQ(idioma_preferido(O(""), O("POSIX"), O("C"), {}), std::nullopt);
  // The C locale with a codeset or modifier names no language either.
  for (const char* c : {"C.UTF-8", "C.utf8", "POSIX.UTF-8", "C@x"}) {
    EXPECT_EQ(idioma_preferido({}, {}, {}, O(c)), std::nullopt) << c;
    EXPECT_EQ(idioma_preferido(O(c), O(c), O(c), O("en_US.UTF-8")), O("en_US.UTF-8")) << c;
  }
  // The name is cut at '.' or '@' before comparing, and "Ca_ES" is not exactly "C", so it names a
  // language.
  EXPECT_EQ(idioma_preferido({}, {}, {}, O("Ca_ES.UTF-8")), O("Ca_ES.UTF-8"));
}

TEST(Idioma, WritesFromAnotherThreadAreSeen) {
  std::thread([] { definir(Idioma::en); }).join();
  EXPECT_EQ(atual(), Idioma::en);
  // Restores Portuguese for any test that runs after this one.
  definir(Idioma::pt);
}

}  // namespace
}  // namespace zn
