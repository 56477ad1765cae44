/*
 * Tests for the settings layer: the defaults on first launch, fallbacks for stored values that are
 * mistyped or out of range, saving with fixed types and provider order, the conversion to the
 * core's Prefs, and the one-time migration from the former domain. The last tests cover path
 * selection: the database choice and the XDG folders. Each test works in its own temporary folder,
 * which holds both domain files.
 */
#include "zn/ajustes/preferencias.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "../../../../core/usage/tests/apoio/ambiente.hpp"
#include "zn/ajustes/caminhos.hpp"
#include "zn/plataforma.hpp"

namespace zn::ajustes {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
constexpr auto C = Provedor::claude;
constexpr auto X = Provedor::codex;
constexpr auto A = Provedor::antigravity;

class PreferenciasTest : public ::testing::Test {
 protected:
  teste::PastaTemporaria pasta;
  // Both domains are placed directly in the temporary folder, the same way abrirDefaults finds
  // them.
  fs::path novo = arquivoDoDominio(pasta.caminho(), kDominio);
  fs::path antigo = arquivoDoDominio(pasta.caminho(), kDominioAntigo);

  // Writes only the current domain and reads it without going through migration.
  Preferencias ler_de(const std::string& json) {
    teste::escrever_arquivo(novo, json);
    return lerPreferencias(Dominio::abrir(novo));
  }
};

TEST_F(PreferenciasTest, FirstLaunchGivesTheDefaultsAndMarksTheMigration) {
  Dominio d = abrirDefaults(pasta.caminho());
  // Changed only because the marker was set; no settings key was written.
  EXPECT_TRUE(d.alterado());
  EXPECT_EQ(d.booleano("migradoDoNomeAntigo"), true);
  const Preferencias p = lerPreferencias(d);
  EXPECT_EQ(p.semanal80, (Alerta{true, 80}));
  EXPECT_EQ(p.semanal95, (Alerta{true, 95}));
  EXPECT_EQ(p.ritmada, (Alerta{true, 100}));
  EXPECT_EQ(p.cincoH, (Alerta{true, 95}));
  EXPECT_EQ(p.intervaloMin, 5);
  EXPECT_EQ(p.visiveis, (std::vector<Provedor>{C, X, A}));
}

TEST_F(PreferenciasTest, StoredValuesOfTheWrongTypeOrOutOfRangeGiveTheFallbacks) {
  struct Caso {
    const char* json;
    std::function<void(Preferencias&)> esperado;  // applied to the defaults
  };
  // Each case gives the expected change from the defaults; an empty change means the stored value
  // was ignored.
  const Caso casos[] = {
      {R"({"intervaloMin": 0})", [](Preferencias& p) { p.intervaloMin = 1; }},
      {R"({"intervaloMin": 45})", [](Preferencias& p) { p.intervaloMin = 30; }},
      {R"({"intervaloMin": -4})", [](Preferencias& p) { p.intervaloMin = 1; }},
      {R"({"intervaloMin": 18446744073709551615})", [](Preferencias& p) { p.intervaloMin = 30; }},
      {R"({"intervaloMin": 12})", [](Preferencias& p) { p.intervaloMin = 12; }},
      {R"({"intervaloMin": "10"})", [](Preferencias&) {}},
      {R"({"intervaloMin": 7.5})", [](Preferencias&) {}},
      {R"({"intervaloMin": true})", [](Preferencias&) {}},
      {R"({"semanal80.pct": 70})", [](Preferencias& p) { p.semanal80.pct = 70; }},
      {R"({"semanal95.pct": 92.5})", [](Preferencias& p) { p.semanal95.pct = 92.5; }},
      {R"({"ritmada.pct": "120"})", [](Preferencias&) {}},
      {R"({"cincoH.pct": true})", [](Preferencias&) {}},
      {R"({"semanal80.ligado": false})", [](Preferencias& p) { p.semanal80.ligado = false; }},
      {R"({"cincoH.ligado": 0})", [](Preferencias&) {}},
      {R"({"ritmada.ligado": "false"})", [](Preferencias&) {}},
      {R"({"provedores": ["codex", "claude", "codex", "gpt"]})",
       [](Preferencias& p) {
         // The repeated codex and the unknown "gpt" are dropped, and claude comes first because of
         // the fixed order.
         p.visiveis = {C, X};
       }},
      {R"({"provedores": ["antigravity"]})", [](Preferencias& p) { p.visiveis = {A}; }},
      {R"({"provedores": ["Claude", "CODEX"]})", [](Preferencias& p) { p.visiveis = {}; }},
      {R"({"provedores": []})", [](Preferencias& p) { p.visiveis = {}; }},
      {R"({"provedores": ["claude", 1]})", [](Preferencias&) {}},
      {R"({"provedores": "claude"})", [](Preferencias&) {}},
  };
  for (const Caso& c : casos) {
    Preferencias esperado;
    c.esperado(esperado);
    EXPECT_EQ(ler_de(c.json), esperado) << c.json;
  }
}

TEST_F(PreferenciasTest, SavingWritesEveryKeyWithItsTypeAndTheProvidersInTheFixedOrder) {
  // The interval 45 is clamped to 30 when read, which is why 30 is what gets written.
  Preferencias p = ler_de(R"({"provedores": ["codex", "claude", "codex", "gpt"], "intervaloMin": 45})");
  p.ritmada = {false, 110};
  Dominio d = Dominio::abrir(novo);
  escreverPreferencias(d, p);
  ASSERT_TRUE(d.gravar().ok());

  const Json j = Json::parse(teste::ler_arquivo(novo));
  EXPECT_EQ(j["provedores"], Json::parse(R"(["claude", "codex"])"));
  EXPECT_TRUE(j["intervaloMin"].is_number_integer());
  EXPECT_EQ(j["intervaloMin"], 30);
  EXPECT_TRUE(j["ritmada.ligado"].is_boolean());
  EXPECT_EQ(j["ritmada.ligado"], false);
  // A percentage is written as a double even when whole (80), so it reads back through numero.
  EXPECT_TRUE(j["semanal80.pct"].is_number_float());
  EXPECT_EQ(j["ritmada.pct"], 110.0);
  // A write followed by a read gives back the same settings.
  EXPECT_EQ(lerPreferencias(Dominio::abrir(novo)), p);
}

TEST_F(PreferenciasTest, MontarPrefsSendsAbsentThresholdsForAlertsSwitchedOff) {
  Preferencias p;
  p.semanal80 = {false, 80};
  p.semanal95 = {true, 90};
  p.ritmada = {false, 0};
  p.cincoH = {true, 0};
  p.intervaloMin = 12;
  p.visiveis = {C, A};
  const Prefs r = montarPrefs(p);
  EXPECT_EQ(r.semanal80, std::nullopt);
  EXPECT_EQ(r.semanal95, 90.0);
  EXPECT_EQ(r.ritmada, std::nullopt);
  EXPECT_EQ(r.cinco_h, 0.0);  // on at 0 is a threshold, not "off"
  EXPECT_EQ(r.intervalo_min, 12u);
  EXPECT_EQ(r.provedores, (std::vector<Provedor>{C, A}));
}

TEST_F(PreferenciasTest, MigrationCopiesOnlyMissingKeysOnceAndNeverChangesTheFormerDomain) {
  const std::string anterior = R"({"semanal80.pct": 70, "semanal95.ligado": false, "intervaloMin": "dez",
                                   "provedores": ["codex"], "outra": 1})";
  teste::escrever_arquivo(antigo, anterior);
  teste::escrever_arquivo(novo, R"({"semanal80.pct": 60})");

  Dominio d = abrirDefaults(pasta.caminho());
  EXPECT_TRUE(d.alterado());
  // The current domain's 60 is kept over the former 70.
  EXPECT_EQ(d.numero("semanal80.pct"), 60.0);        // the new store wins
  EXPECT_EQ(d.booleano("semanal95.ligado"), false);  // copied
  EXPECT_FALSE(d.inteiro("intervaloMin"));           // copied unchanged, still a text
  EXPECT_EQ(d.textos("intervaloMin"), std::nullopt);
  EXPECT_TRUE(d.tem("intervaloMin"));
  EXPECT_FALSE(d.tem("outra"));  // not a settings key
  EXPECT_EQ(d.booleano("migradoDoNomeAntigo"), true);
  const Preferencias p = lerPreferencias(d);
  // The copied text "dez" does not read as an integer, so the interval falls back to 5.
  EXPECT_EQ(p.intervaloMin, 5);
  EXPECT_EQ(p.visiveis, (std::vector<Provedor>{X}));
  ASSERT_TRUE(d.gravar().ok());
  // Writing the current domain leaves the former domain's file unchanged.
  EXPECT_EQ(teste::ler_arquivo(antigo), anterior);

  // Later launches copy nothing, even what the former domain gained since.
  teste::escrever_arquivo(antigo, R"({"cincoH.pct": 50})");
  const Dominio segunda = abrirDefaults(pasta.caminho());
  // The stored marker makes this open skip migration, so nothing is changed.
  EXPECT_FALSE(segunda.alterado());
  EXPECT_FALSE(segunda.tem("cincoH.pct"));
}

TEST_F(PreferenciasTest, PreferenciasSalvasSeesTheFormerDomainWithoutWritingAnything) {
  teste::escrever_arquivo(antigo, R"({"cincoH.ligado": false, "semanal80.pct": 85})");
  const Preferencias p = preferenciasSalvas(pasta.caminho());
  EXPECT_FALSE(p.cincoH.ligado);
  EXPECT_EQ(p.semanal80.pct, 85);
  // The current domain's file is never created.
  EXPECT_FALSE(fs::exists(novo));
}

// The first database is chosen whenever it exists or when neither exists; the second only when it
// is the only one present.
TEST(Caminhos, DatabaseChoiceBetweenTheTwoFiles) {
  struct Caso {
    bool varnel, zendrol;
    const char* esperado;
  };
  const Caso casos[] = {
      {false, false, "com.varnel.app/varnel.db"},
      {true, false, "com.varnel.app/varnel.db"},
      {false, true, "com.zendrol.app/zendrol.db"},
      {true, true, "com.varnel.app/varnel.db"},
  };
  for (const Caso& c : casos) {
    teste::PastaTemporaria dados;
    if (c.varnel) teste::escrever_arquivo(dados / "com.varnel.app/varnel.db", "");
    if (c.zendrol) teste::escrever_arquivo(dados / "com.zendrol.app/zendrol.db", "");
    EXPECT_EQ(bancoEm(dados.caminho()), dados / c.esperado) << c.varnel << c.zendrol;
  }
}

TEST(Caminhos, XdgFoldersMustBeAbsolute) {
  teste::VariavelTemporaria home("HOME", "/home/u");
  // The home folder as the platform sees it with HOME set, so the expected paths do not depend on
  // the machine.
  const fs::path casa = plataforma::pasta_home().value_or(fs::path());
  {
    teste::VariavelTemporaria dados("XDG_DATA_HOME", "/dados");
    teste::VariavelTemporaria config("XDG_CONFIG_HOME", "relativo/config");
    EXPECT_EQ(pastaDados(), fs::path("/dados"));
    // A relative XDG_CONFIG_HOME is ignored in favour of the home folder's default.
    EXPECT_EQ(pastaConfig(), casa / ".config");
  }
  teste::VariavelTemporaria dados("XDG_DATA_HOME", std::nullopt);
  // An unset XDG_DATA_HOME falls back to .local/share under the home folder.
  EXPECT_EQ(pastaDados(), casa / ".local/share");
  EXPECT_EQ(pastaSondaEm(fs::path("/d")), fs::path("/d/com.varnel.medidor/sonda"));
  EXPECT_EQ(arquivoDoDominio(fs::path("/c"), kDominio), fs::path("/c/com.varnel.medidor.json"));
}

}  // namespace
}  // namespace zn::ajustes
