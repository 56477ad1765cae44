/*
 * Checks how the interface language is chosen: definir_idioma takes only the exact code for
 * English, and idioma_do_helper prefers a settings row saved in the database when it names exactly
 * one of the two languages, otherwise the system language from LANG, and sets the current language
 * either way. The fixture clears the other locale variables and writes the settings JSON straight
 * into app_state with SQLite.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "apoio/ambiente.hpp"
#include "zn/idioma.hpp"
#include "zn/store.hpp"
#include "zn/usage/medidor.hpp"

namespace zn {
namespace {

TEST(DefinirIdioma, OnlyExactlyEnIsEnglish) {
  const std::pair<const char*, Idioma::Valor> casos[] = {
      {"en", Idioma::en}, {"EN", Idioma::pt}, {"en-US", Idioma::pt}, {"", Idioma::pt}, {"pt-BR", Idioma::pt}};
  for (const auto& [codigo, esperado] : casos) {
    // Starting from English each time shows that every other code switches back to Portuguese.
    definir_idioma("en");
    definir_idioma(codigo);
    EXPECT_EQ(atual(), esperado) << '"' << codigo << '"';
  }
}

class IdiomaDoHelper : public ::testing::Test {
 protected:
  teste::PastaTemporaria pasta;
  // Unset for each test so LANG alone decides the system language.
  teste::VariavelTemporaria language{"LANGUAGE", std::nullopt};
  teste::VariavelTemporaria lc_all{"LC_ALL", std::nullopt};
  teste::VariavelTemporaria lc_messages{"LC_MESSAGES", std::nullopt};
  std::string db = (pasta / "varnel.db").string();

  void configuracao(const std::string& json) {
    // Opening through the Store first makes the database and its app_state table; the insert then
    // replaces the previous case's settings row.
    ASSERT_TRUE(Store::open(db).ok());
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, "INSERT OR REPLACE INTO app_state (key, value) VALUES ('settings', ?1)", -1, &st,
                       nullptr);
    sqlite3_bind_text(st, 1, json.c_str(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
    sqlite3_close(raw);
  }
};

TEST_F(IdiomaDoHelper, SavedSettingWinsOnlyWhenItIsExactlyPtOrEn) {
  struct Caso {
    const char* json;
    const char* lang;
    const char* esperado;
  };
  const Caso casos[] = {
      {R"({"idioma":"en","tema":"escuro"})", "pt_BR.UTF-8", "en"},
      {R"({"idioma":"pt"})", "en_US.UTF-8", "pt"},
      {R"({"idioma":"EN"})", "pt_BR.UTF-8", "pt"},  // not exact: the system's
      {R"({"idioma":1})", "en_GB.UTF-8", "en"},
      {R"(["idioma","en"])", "pt_PT", "pt"},
      {"not json", "en_US", "en"},
      {R"({"outra":"en"})", "pt_PT", "pt"},
  };
  for (const auto& c : casos) {
    configuracao(c.json);
    teste::VariavelTemporaria lang("LANG", c.lang);
    // Reset to Portuguese so an English result must come from the call.
    definir(Idioma::pt);
    EXPECT_EQ(idioma_do_helper(db), c.esperado) << c.json;
    EXPECT_EQ(atual().tag(), c.esperado);
  }
}

TEST_F(IdiomaDoHelper, MissingFileIsNotCreatedAndTheSystemLanguageIsUsed) {
  teste::VariavelTemporaria lang("LANG", "en_US.UTF-8");
  teste::VariavelTemporaria home("HOME", pasta.caminho().string());
  // The tilde path expands against HOME, the empty temporary folder.
  EXPECT_EQ(idioma_do_helper("~/nada/varnel.db"), "en");
  EXPECT_EQ(atual(), Idioma::en);
  EXPECT_FALSE(std::filesystem::exists(pasta / "nada"));
  EXPECT_EQ(idioma_gravado((pasta / "nada/varnel.db").string()), std::nullopt);
  definir(Idioma::pt);
}

TEST(ProvedorId, IdTexts) {
  EXPECT_EQ(provedor_id(Provedor::claude), "claude");
  EXPECT_EQ(provedor_id(Provedor::codex), "codex");
  EXPECT_EQ(provedor_id(Provedor::antigravity), "antigravity");
  // Lookup from text is case-sensitive.
  EXPECT_EQ(provedor_de_texto("Claude"), std::nullopt);
  EXPECT_EQ(provedor_de_texto("codex"), Provedor::codex);
}

}  // namespace
}  // namespace zn
