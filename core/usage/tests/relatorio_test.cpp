// Usage and cost reports over a small hand-made token table, every figure
// worked out by hand below.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zn/store.hpp"
#include "zn/usage/relatorio.hpp"

namespace zn {
namespace {

// Prices seeded per million tokens (input, output, cache read, cache write):
//   claude-sonnet-5   2, 10, 0.2, 2.5
//   claude-haiku-4-5  1,  5, 0.1, 1.25
//   claude-opus-5-5   4, 20, 0.2, 5
//   gpt-6-sol         2, 10, 0.2, 0
//
// Rows, at local times in Europe/Lisbon, which moves from UTC+0 to UTC+1 at
// 01:00 UTC on Sunday 2026-03-29:
//   r1 claude   claude-sonnet-5            /p/a  03-28 23:30  in 100000 out 10000 cw 20000 cr 500000
//      = 630000 tokens, 0.2 + 0.1 + 0.05 + 0.1 = $0.45
//   r2 claude   claude-sonnet-5-20260101   /p/a  03-29 00:30  in 50000 out 5000
//      = 55000, priced as claude-sonnet-5: 0.1 + 0.05 = $0.15
//   r3 codex    gpt-6-sol                  /p/b  03-30 00:30  in 200000 out 20000 cr 1000000
//      = 1220000, 0.4 + 0.2 + 0.2 = $0.80 (23:30 UTC on Sunday: a UTC cut puts it a week early)
//   r4 opencode mystery-model              /p/b  03-31 12:00  in 7000 out 700
//      = 7700, no price
//   r5 opencode claude-opus-5-5            /p/a  04-01 10:00  in 10000 out 1000, reported cost $0.50
//      = 11000, $0.50 (the price list would say $0.06)
//   r6 claude   claude-haiku-4-5-thinking  /p/a  04-05 23:59:59.999  in 300000 out 30000 cw 40000
//      = 370000, priced as claude-haiku-4-5: 0.3 + 0.15 + 0.05 = $0.50
//   r7 codex    gpt-6-sol                  /p/b  04-06 00:00  in 100000
//      = 100000, $0.20
TokenLinha linha(std::string chave, std::string fonte, std::string modelo, std::string cwd,
                 std::int64_t quando, ContagemTokens c, std::optional<double> custo = std::nullopt) {
  return TokenLinha{chave,     fonte,   fonte,        modelo,          cwd,  quando,
                    c.entrada, c.saida, c.cache_lido, c.cache_escrito, custo};
}

class Relatorios : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<TokenLinha> linhas = {
        linha("r1", "claude", "claude-sonnet-5", "/p/a", 1774740600000, {100000, 10000, 20000, 500000}),
        linha("r2", "claude", "claude-sonnet-5-20260101", "/p/a", 1774744200000, {50000, 5000, 0, 0}),
        linha("r3", "codex", "gpt-6-sol", "/p/b", 1774827000000, {200000, 20000, 0, 1000000}),
        linha("r4", "opencode", "mystery-model", "/p/b", 1774954800000, {7000, 700, 0, 0}),
        linha("r5", "opencode", "claude-opus-5-5", "/p/a", 1775034000000, {10000, 1000, 0, 0}, 0.5),
        linha("r6", "claude", "claude-haiku-4-5-thinking", "/p/a", 1775429999999, {300000, 30000, 40000, 0}),
        linha("r7", "codex", "gpt-6-sol", "/p/b", 1775430000000, {100000, 0, 0, 0}),
    };
    ASSERT_TRUE(banco.tokens_gravar(linhas, {}).ok());
  }

  Relatorio relatorio(PedidoRelatorio p) {
    p.fuso = "Europe/Lisbon";
    auto r = relatorio_tokens(banco, p);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.erro().texto());
    return r.ok() ? *r : Relatorio{};
  }

  Store banco = std::move(Store::open_in_memory()).valor();
};

// chave, total tokens, cost (negative: none), unpriced models.
struct Esperada {
  std::string chave;
  std::int64_t tokens;
  double custo;
  std::vector<std::string> sem_preco = {};
};

void conferir(const std::vector<LinhaRelatorio>& linhas, const std::vector<Esperada>& esperadas) {
  ASSERT_EQ(linhas.size(), esperadas.size());
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    SCOPED_TRACE(esperadas[i].chave);
    EXPECT_EQ(linhas[i].chave, esperadas[i].chave);
    EXPECT_EQ(linhas[i].tokens.total(), esperadas[i].tokens);
    if (esperadas[i].custo < 0) {
      EXPECT_FALSE(linhas[i].custo.has_value());
    } else {
      ASSERT_TRUE(linhas[i].custo.has_value());
      EXPECT_NEAR(*linhas[i].custo, esperadas[i].custo, 1e-9);
    }
    EXPECT_EQ(linhas[i].sem_preco, esperadas[i].sem_preco);
  }
}

TEST_F(Relatorios, DailyCutsDaysInTheReportZoneAndTotalsEverything) {
  const Relatorio r = relatorio({});
  EXPECT_EQ(r.fuso, "Europe/Lisbon");
  conferir(r.linhas, {{"2026-03-28", 630000, 0.45},
                      {"2026-03-29", 55000, 0.15},
                      {"2026-03-30", 1220000, 0.80},
                      {"2026-03-31", 7700, -1, {"mystery-model"}},
                      {"2026-04-01", 11000, 0.50},
                      {"2026-04-05", 370000, 0.50},
                      {"2026-04-06", 100000, 0.20}});
  EXPECT_EQ(r.linhas[0].inicio, (Data{2026, 3, 28}));
  conferir({r.total}, {{"", 2393700, 2.60, {"mystery-model"}}});
  EXPECT_EQ(r.total.tokens, (ContagemTokens{767000, 66700, 60000, 1500000}));
  EXPECT_EQ(r.sem_preco, std::vector<std::string>{"mystery-model"});
  EXPECT_EQ(r.total.fontes, (std::vector<std::string>{"claude", "codex", "opencode"}));
}

TEST_F(Relatorios, WeeksAcrossTheChangeToSummerTimeAndTheEndOfTheMonth) {
  PedidoRelatorio p;
  p.agrupamento = Agrupamento::semanal;
  const Relatorio segunda = relatorio(p);
  // 03-30 to 04-05 holds the end of March, the start of April, and r6 at
  // the last millisecond of its Sunday; a week's cost is a lower bound when
  // one of its models has no price.
  conferir(segunda.linhas, {{"2026-03-23", 685000, 0.60},
                            {"2026-03-30", 1608700, 1.80, {"mystery-model"}},
                            {"2026-04-06", 100000, 0.20}});
  EXPECT_EQ(segunda.linhas[1].fontes, (std::vector<std::string>{"claude", "codex", "opencode"}));
  EXPECT_EQ(segunda.linhas[0].modelos,
            (std::vector<std::string>{"claude-sonnet-5", "claude-sonnet-5-20260101"}));

  p.inicio_semana = 0;  // Sunday
  conferir(relatorio(p).linhas, {{"2026-03-22", 630000, 0.45},
                                 {"2026-03-29", 1293700, 1.45, {"mystery-model"}},
                                 {"2026-04-05", 470000, 0.70}});
}

TEST_F(Relatorios, MonthsModelsAndProjects) {
  PedidoRelatorio p;
  p.agrupamento = Agrupamento::mensal;
  conferir(relatorio(p).linhas, {{"2026-03", 1912700, 1.40, {"mystery-model"}}, {"2026-04", 481000, 1.20}});

  p.agrupamento = Agrupamento::modelo;
  conferir(relatorio(p).linhas, {{"claude-haiku-4-5-thinking", 370000, 0.50},
                                 {"claude-opus-5-5", 11000, 0.50},
                                 {"claude-sonnet-5", 630000, 0.45},
                                 {"claude-sonnet-5-20260101", 55000, 0.15},
                                 {"gpt-6-sol", 1320000, 1.00},
                                 {"mystery-model", 7700, -1, {"mystery-model"}}});

  p.agrupamento = Agrupamento::projeto;
  const Relatorio projetos = relatorio(p);
  conferir(projetos.linhas, {{"/p/a", 1066000, 1.60}, {"/p/b", 1327700, 1.00, {"mystery-model"}}});
  conferir({projetos.total}, {{"", 2393700, 2.60, {"mystery-model"}}});
}

TEST_F(Relatorios, InclusiveDatesSourcesOrderAndBreakdown) {
  PedidoRelatorio p;
  p.desde = Data{2026, 3, 29};
  p.ate = Data{2026, 4, 5};
  const Relatorio r = relatorio(p);
  conferir(r.linhas, {{"2026-03-29", 55000, 0.15},
                      {"2026-03-30", 1220000, 0.80},
                      {"2026-03-31", 7700, -1, {"mystery-model"}},
                      {"2026-04-01", 11000, 0.50},
                      {"2026-04-05", 370000, 0.50}});
  conferir({r.total}, {{"", 1663700, 1.95, {"mystery-model"}}});

  PedidoRelatorio codex;
  codex.fontes = {"codex"};
  codex.decrescente = true;
  conferir(relatorio(codex).linhas, {{"2026-04-06", 100000, 0.20}, {"2026-03-30", 1220000, 0.80}});

  PedidoRelatorio semanas;
  semanas.agrupamento = Agrupamento::semanal;
  semanas.detalhar = true;
  const Relatorio d = relatorio(semanas);
  ASSERT_EQ(d.linhas.size(), 3u);
  conferir(d.linhas[1].detalhe, {{"claude-haiku-4-5-thinking", 370000, 0.50},
                                 {"claude-opus-5-5", 11000, 0.50},
                                 {"gpt-6-sol", 1220000, 0.80},
                                 {"mystery-model", 7700, -1, {"mystery-model"}}});
  EXPECT_TRUE(d.total.detalhe.empty());
}

TEST_F(Relatorios, BadRequestsFailWithAReason) {
  PedidoRelatorio p;
  p.fuso = "Mars/Olympus";
  const auto zona = relatorio_tokens(banco, p);
  ASSERT_FALSE(zona.ok());
  EXPECT_NE(zona.erro().mensagem.find("Mars/Olympus"), std::string::npos);

  p.fuso = "UTC";
  p.desde = Data{2026, 4, 2};
  p.ate = Data{2026, 4, 1};
  EXPECT_FALSE(relatorio_tokens(banco, p).ok());
}

TEST(RelatorioVazio, NoRowsNoLines) {
  auto banco = std::move(Store::open_in_memory()).valor();
  PedidoRelatorio p;
  p.fuso = "UTC";
  const auto r = relatorio_tokens(banco, p);
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r->linhas.empty());
  EXPECT_EQ(r->total.tokens.total(), 0);
  EXPECT_FALSE(r->total.custo.has_value());
}

// Logs whose timestamp does not parse give rows at time 0: they show as a
// day of their own, not a reason to fail.
TEST(RelatorioVazio, RowsWithoutATimeLandOnTheFirstDayOf1970) {
  auto banco = std::move(Store::open_in_memory()).valor();
  ASSERT_TRUE(banco
                  .tokens_gravar({linha("x", "claude", "claude-sonnet-5", "/p", 0, {1000000, 0, 0, 0}),
                                  linha("y", "claude", "claude-sonnet-5", "/p", 1775034000000, {1, 0, 0, 0})},
                                 {})
                  .ok());
  PedidoRelatorio p;
  p.fuso = "UTC";
  p.agrupamento = Agrupamento::mensal;
  const auto r = relatorio_tokens(banco, p);
  ASSERT_TRUE(r.ok());
  conferir(r->linhas, {{"1970-01", 1000000, 2.0}, {"2026-04", 1, 0.000002}});
}

TEST(PrecoDe, ExactThenWithoutTheDateThenTheLongestPrefix) {
  const std::vector<PrecoModelo> precos = {
      {"claude-sonnet-5", 2, 10, 0.2, 2.5},
      {"claude-sonnet-5-20260101", 3, 15, 0.3, 3.75},
      {"claude", 9, 9, 9, 9},
      {"claude-haiku", 8, 8, 8, 8},
      {"claude-haiku-4-5", 1, 5, 0.1, 1.25},
      {"", 7, 7, 7, 7},
  };
  const struct {
    const char* modelo;
    const char* preco;  // nullptr: none
  } casos[] = {
      {"claude-sonnet-5", "claude-sonnet-5"},
      {"claude-sonnet-5-20260101", "claude-sonnet-5-20260101"},  // its own row first
      {"claude-sonnet-5-20261231", "claude-sonnet-5"},
      {"claude-haiku-4-5-20251001", "claude-haiku-4-5"},
      {"claude-haiku-4-5-thinking", "claude-haiku-4-5"},  // longest prefix, not "claude-haiku"
      {"claude-haiku-3", "claude-haiku"},
      {"claude-sonnet-5-2026010", "claude-sonnet-5"},  // seven digits: a prefix, not a date
      {"gpt-6-sol", nullptr},                          // the empty row is no prefix
      {"", nullptr},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.modelo);
    const auto p = preco_de(precos, c.modelo);
    if (c.preco == nullptr) {
      EXPECT_FALSE(p.has_value());
    } else {
      ASSERT_TRUE(p.has_value());
      EXPECT_EQ(p->modelo, c.preco);
    }
  }
}

TEST(DataDeTexto, OnlyValidDatesInIsoForm) {
  EXPECT_EQ(data_de_texto("2024-02-29"), (Data{2024, 2, 29}));
  for (const char* ruim : {"2025-02-29", "2025-13-01", "2025-1-01", "20250101", "2025-01-01x", "2025/01/01"})
    EXPECT_FALSE(data_de_texto(ruim).has_value()) << ruim;
  EXPECT_EQ(data_texto({987, 3, 9}), "0987-03-09");
}

// The window report against a stand-in reading: Claude's 5-hour window is
// 20 % used and resets in 2 hours, so it began 3 hours ago.
//   claude-sonnet-5  4 h ago   in 999999          before the window: left out
//   claude-sonnet-5  2 h ago   in 100000          $0.20
//   claude-sonnet-5  10 min    in 300000 out 30000 $0.60 + $0.30
//   codex gpt-x      1 h ago   in 5000            no price
//   codex gpt-6-sol  20 min    in 60000           $0.12
TEST(RelatorioJanela, TokensCostBurnRateAndTokensPerPercent) {
  auto banco = std::move(Store::open_in_memory()).valor();
  const std::int64_t agora = 1'790'000'000;
  const auto ms = [&](std::int64_t atras) { return (agora - atras) * 1000; };
  ASSERT_TRUE(
      banco
          .tokens_gravar({linha("a", "claude", "claude-sonnet-5", "/p", ms(4 * 3600), {999999, 0, 0, 0}),
                          linha("b", "claude", "claude-sonnet-5", "/p", ms(2 * 3600), {100000, 0, 0, 0}),
                          linha("c", "claude", "claude-sonnet-5", "/p", ms(600), {300000, 30000, 0, 0}),
                          linha("d", "codex", "gpt-x", "/p", ms(3600), {5000, 0, 0, 0}),
                          linha("e", "codex", "gpt-6-sol", "/p", ms(1200), {60000, 0, 0, 0})},
                         {})
          .ok());
  const Janela cinco_h{"5h", "Sessão (5 h)", 20.0, agora + 7200, 300, Origem::oficial};
  const Janela semanal{"semanal", "7 dias", 50.0, agora + 86400, 10080, Origem::oficial};
  std::vector<Leitura> leituras = {
      {Provedor::claude, {semanal, cinco_h}, agora, EstadoLeitura::ok(), false},
      {Provedor::codex, {cinco_h}, agora, EstadoLeitura::ok(), false},
      {Provedor::antigravity, {cinco_h}, agora, EstadoLeitura::ok(), false},  // no token logs
  };
  leituras[1].janelas[0].usado_pct = 0;

  const auto r = relatorio_janela(banco, leituras, agora);
  ASSERT_TRUE(r.ok()) << r.erro().texto();
  ASSERT_EQ(r->size(), 2u);
  const JanelaTokens& claude = (*r)[0];
  EXPECT_EQ(claude.provedor, Provedor::claude);
  EXPECT_EQ(claude.janela, cinco_h);
  EXPECT_EQ(claude.inicio, agora - 3 * 3600);
  EXPECT_EQ(claude.tokens.total(), 430000);
  EXPECT_NEAR(claude.custo.value_or(-1), 1.10, 1e-9);
  EXPECT_DOUBLE_EQ(claude.tokens_por_minuto, 11000);  // 330000 in 30 minutes
  EXPECT_NEAR(claude.dolares_por_hora.value_or(-1), 1.80, 1e-9);
  EXPECT_DOUBLE_EQ(claude.tokens_por_pct.value_or(-1), 21500);

  const JanelaTokens& codex = (*r)[1];
  EXPECT_EQ(codex.tokens.total(), 65000);
  EXPECT_NEAR(codex.custo.value_or(-1), 0.12, 1e-9);
  EXPECT_EQ(codex.sem_preco, std::vector<std::string>{"gpt-x"});
  EXPECT_DOUBLE_EQ(codex.tokens_por_minuto, 2000);
  EXPECT_NEAR(codex.dolares_por_hora.value_or(-1), 0.24, 1e-9);
  EXPECT_FALSE(codex.tokens_por_pct.has_value()) << "0 % used tells nothing per percent";
}

}  // namespace
}  // namespace zn
