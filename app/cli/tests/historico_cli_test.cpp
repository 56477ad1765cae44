// zn-usage history against a database with a known week of readings.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "rodar.hpp"
#include "zn/store.hpp"
#include "zn/texto.hpp"
#include "zn/usage/medidor.hpp"

namespace zn {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::int64_t kDia = 86'400;
constexpr std::int64_t kPasso = 300;

class HistoricoCliTest : public ::testing::Test {
 protected:
  teste::PastaTemporaria pasta;
  std::string db = (pasta / "varnel.db").string();
  std::vector<std::string> env{"HOME=" + pasta.caminho().string(), "PATH=" + (pasta / "bin").string(),
                               "LANG=en_US.UTF-8", "TZ=UTC", "COLUMNS=80"};
  std::int64_t agora = agora_do_sistema();
  // A reset of the session window two days ago, between two readings.
  std::int64_t reinicio = agora - 2 * kDia + 100;

  // Four days of Codex readings every five minutes, with the meter stopped
  // for the whole second day; the session window resets once.
  void SetUp() override {
    auto s = Store::open(db);
    ASSERT_TRUE(s.ok());
    std::vector<UsoLinha> linhas;
    for (std::int64_t t = agora - 4 * kDia + kPasso; t <= agora - 60; t += kPasso) {
      if (t > agora - 3 * kDia && t < agora - 2 * kDia - 3600) continue;
      const bool antes = t < reinicio;
      linhas.push_back({"codex", "5h", "Sessão (5 h)", antes ? 90.0 : 10.0,
                        antes ? reinicio : reinicio + 5 * 3600, 300, t});
      linhas.push_back({"codex", "semanal", "7 dias", 40, std::nullopt, 10080, t});
    }
    ASSERT_TRUE(s->uso_gravar(linhas).ok());
  }

  teste::Saida rodar(std::vector<std::string> args) {
    args.insert(args.end(), {"--db", db});
    return teste::rodar_zn_usage(pasta.caminho(), env, std::move(args));
  }
};

TEST_F(HistoricoCliTest, JsonCarriesStretchesGapsAndTheResetDrop) {
  const teste::Saida s = rodar({"history", "--json", "--days", "5", "--window", "5h"});
  ASSERT_EQ(s.codigo, 0) << s.err;
  const Json doc = Json::parse(s.out);
  EXPECT_EQ(doc["ate"].get<std::int64_t>() - doc["desde"].get<std::int64_t>(), 5 * kDia);
  ASSERT_EQ(doc["series"].size(), 1u) << "only the window asked for";
  const Json& serie = doc["series"][0];
  EXPECT_EQ(serie["provedor"], "codex");
  EXPECT_EQ(serie["janela"], "5h");
  EXPECT_EQ(serie["reinicios"], Json::array({reinicio, reinicio + 5 * 3600}));
  ASSERT_EQ(serie["trechos"].size(), 2u) << "the day without readings is a gap";
  const Json& depois = serie["trechos"][1];
  bool queda = false;
  for (std::size_t i = 1; i < depois.size(); ++i) {
    if (depois[i]["quando"] == reinicio && depois[i - 1]["quando"] == reinicio) {
      EXPECT_EQ(depois[i - 1]["usado_pct"], 90.0);
      EXPECT_EQ(depois[i]["usado_pct"], 0.0);
      queda = true;
    }
  }
  EXPECT_TRUE(queda) << "the reset is a drop at its instant";
  EXPECT_EQ(depois.back()["origem"], "oficial");
}

TEST_F(HistoricoCliTest, TextHasOneRowPerWindowScaledToTheTerminal) {
  const teste::Saida s = rodar({"history", "--days", "4"});
  ASSERT_EQ(s.codigo, 0) << s.err;
  std::vector<std::string> linhas;
  for (std::size_t i = 0, fim; (fim = s.out.find('\n', i)) != std::string::npos; i = fim + 1)
    linhas.push_back(s.out.substr(i, fim - i));
  ASSERT_EQ(linhas.size(), 4u) << s.out;
  EXPECT_EQ(linhas[0].rfind("Usage over the last 4 days", 0), 0u) << linhas[0];
  const std::string& sessao = linhas[1];
  EXPECT_EQ(sessao.rfind("Codex · Session (5 h) ", 0), 0u) << sessao;
  EXPECT_EQ(linhas[2].rfind("Codex · 7 days ", 0), 0u) << linhas[2];
  // 80 columns: the label and a space (22), 50 cells, the last figure; 8
  // columns are kept for a figure as wide as " 100%*".
  EXPECT_EQ(contar_caracteres(sessao), 22u + 50u + 4u) << sessao;
  // The first day full, the second empty (a gap of about a quarter of the
  // cells), then the drop from 90 % to 10 %.
  const std::string cheio = "\u2588", baixo = "\u2581", vazio(10, ' ');
  EXPECT_NE(sessao.find(cheio + cheio + cheio), std::string::npos) << sessao;
  EXPECT_NE(sessao.find(vazio), std::string::npos) << sessao;
  EXPECT_NE(sessao.find(cheio + baixo + baixo), std::string::npos) << sessao;
  EXPECT_NE(sessao.find(" 10%"), std::string::npos) << sessao;
  EXPECT_NE(linhas[3].find_first_not_of(' '), std::string::npos) << "day names under the cells";
}

TEST_F(HistoricoCliTest, BadOptionsAreUsageErrors) {
  for (const auto& args : std::vector<std::vector<std::string>>{{"history", "--days", "0"},
                                                                {"history", "--days", "31"},
                                                                {"history", "--window"},
                                                                {"history", "--cached"},
                                                                {"status", "--days", "3"}}) {
    const teste::Saida s = rodar(args);
    EXPECT_EQ(s.codigo, 2) << args[1];
    EXPECT_EQ(s.err.rfind("zn-usage: ", 0), 0u) << s.err;
  }
}

}  // namespace
}  // namespace zn
