/*
 * Tests the shell's language type. Only the exact strings "pt" and "en" make a Lingua, and a
 * system tag gives Portuguese only when its language part is pt in any case. Textos reads and
 * writes the same language as the core's Idioma.
 */
#include "zn/shell/lingua.hpp"

#include <gtest/gtest.h>

#include "zn/idioma.hpp"

namespace zn::shell {
namespace {

TEST(Lingua, RawValuesAreTheOnlyOnesThatMakeALingua) {
  EXPECT_EQ(Lingua::de("pt"), Lingua::pt);
  EXPECT_EQ(Lingua::de("en"), Lingua::en);
  // Other casing, a region suffix, the empty string and unsupported languages all give no value.
  for (const char* outro : {"PT", "en-US", "pt_BR", "", "es"})
    EXPECT_EQ(Lingua::de(outro), std::nullopt) << outro;
}

TEST(Lingua, DoSistemaIsPortugueseOnlyForAPtTag) {
  using O = std::optional<std::string>;
  const std::pair<O, Lingua::Valor> casos[] = {
      {O("pt-BR"), Lingua::pt},   {O("PT_pt.UTF-8"), Lingua::pt}, {O("pt"), Lingua::pt},
      {O("es-ES"), Lingua::en},   {O("en_GB"), Lingua::en},       {O("p"), Lingua::en},
      {std::nullopt, Lingua::en},  // no preferred language: English, unlike the core
  };
  for (const auto& [tag, esperado] : casos)
    EXPECT_EQ(Lingua::doSistema(tag), esperado) << tag.value_or("<none>");
}

TEST(Lingua, TextosFollowAndSetTheCoresLanguage) {
  Textos::definir(Lingua::en);
  EXPECT_EQ(atual(), Idioma::en);
  // t takes the Portuguese text first and the English one second, and returns the one for the
  // current language.
  EXPECT_EQ(Textos::t("a", "b"), "b");
  definir(Idioma::pt);  // the core's own setter is seen too: one language
  EXPECT_EQ(Textos::lingua(), Lingua::pt);
  EXPECT_EQ(Textos::t("a", "b"), "a");

  EXPECT_EQ(Lingua::escolher("en"), Lingua::en);
  EXPECT_EQ(Lingua::escolher("pt"), Lingua::pt);
  // An unknown value falls back to the system's choice.
  EXPECT_EQ(Lingua::escolher("xx"), Lingua::doSistema());
}

}  // namespace
}  // namespace zn::shell
