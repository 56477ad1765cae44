// Usage series of stored readings: stretches, gaps and resets.
#include "zn/usage/historico.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "apoio/ambiente.hpp"
#include "zn/store.hpp"
#include "zn/usage/medidor.hpp"

namespace zn {
namespace {

constexpr std::int64_t kDia = 86'400;
constexpr std::int64_t kHora = 3'600;
constexpr std::int64_t kInicio = 1'765'000'000;
// Gap limit handed to preencher_serie: in the third case readings 900 s apart stay in one stretch
// while the next, 901 s on, starts a new one, so a step of exactly this value is not a gap.
constexpr std::int64_t kLacuna = 900;  // 15 minutes

// Builds an expected point; the default origin lets the cases spell out only the estimated points.
PontoUso p(std::int64_t quando, double pct, Origem o = Origem::oficial) {
  return {quando, pct, o};
}

TEST(PreencherSerie, StretchesGapsAndResets) {
  // r1 falls 600 s after the reading at two hours and 300 s before the next one, so the reset
  // lands between two readings closer than kLacuna.
  const std::int64_t r1 = kInicio + 2 * kHora + 600;
  // r2 is a day after the first reading of the gap case and an hour before the second, so those
  // readings are 25 h apart and the reset sits inside a gap.
  const std::int64_t r2 = kInicio + kDia + 3 * kHora;
  struct Caso {
    const char* nome;
    std::vector<PontoHistorico> leituras;
    std::vector<std::vector<PontoUso>> trechos;
    std::vector<std::int64_t> reinicios;
  };
  // Each reading is its time, percentage and optional reset instant. A reset between close
  // readings is drawn as the old figure and then 0 at the same instant. Resets are listed only
  // inside the seven-day span, so r2 plus seven days and the reset 60 s before kInicio are not.
  // The span keeps its start reading and drops those a day either side.
  const Caso casos[] = {
      {"a climb with no reset is one stretch",
       {{kInicio, 10, std::nullopt}, {kInicio + 600, 12, std::nullopt}, {kInicio + 1200, 15, std::nullopt}},
       {{p(kInicio, 10), p(kInicio + 600, 12), p(kInicio + 1200, 15)}},
       {}},
      {"a reset between two readings drops to 0 at its instant",
       {{kInicio + 2 * kHora, 60, r1}, {kInicio + 2 * kHora + 900, 3, r1 + 5 * kHora}},
       {{p(kInicio + 2 * kHora, 60), p(r1, 60), p(r1, 0), p(kInicio + 2 * kHora + 900, 3)}},
       {r1, r1 + 5 * kHora}},
      {"readings further apart than the limit leave a gap",
       {{kInicio, 10, std::nullopt}, {kInicio + 900, 11, std::nullopt}, {kInicio + 1801, 30, std::nullopt}},
       {{p(kInicio, 10), p(kInicio + 900, 11)}, {p(kInicio + 1801, 30)}},
       {}},
      {"a reset inside a gap is listed but drawn as no line",
       {{r2 - kDia, 80, r2}, {r2 + kHora, 5, r2 + 7 * kDia}},
       {{p(r2 - kDia, 80)}, {p(r2 + kHora, 5)}},
       {r2}},
      {"a reset already past when read is no drop",
       {{kInicio, 40, kInicio - 60}, {kInicio + 600, 41, kInicio - 60}},
       {{p(kInicio, 40), p(kInicio + 600, 41)}},
       {}},
      {"readings outside the span are left out",
       {{kInicio - kDia, 5, std::nullopt},
        {kInicio, 10, std::nullopt},
        {kInicio + 8 * kDia, 90, std::nullopt}},
       {{p(kInicio, 10)}},
       {}},
  };
  for (const auto& c : casos) {
    SerieUso s;
    preencher_serie(s, c.leituras, kInicio, kInicio + 7 * kDia, kLacuna);
    EXPECT_EQ(s.trechos, c.trechos) << c.nome;
    EXPECT_EQ(s.reinicios, c.reinicios) << c.nome;
  }
}

TEST(ValorEm, InterpolatesInsideStretchesOnly) {
  SerieUso s;
  // Two stretches: the first drops from 30 to 0 at 200, the second is a single point at 1000; 500
  // lies in the gap between them.
  s.trechos = {{p(100, 10), p(200, 30), p(200, 0), p(300, 20)}, {p(1000, 50)}};
  EXPECT_EQ(valor_em(s, 100), 10);
  EXPECT_EQ(valor_em(s, 150), 20);
  EXPECT_EQ(valor_em(s, 200), 0) << "at a drop, the figure after it";
  // Halfway between the drop's 0 at 200 and 20 at 300 gives 10, just as 150 gives 20, halfway from
  // 10 to 30.
  EXPECT_EQ(valor_em(s, 250), 10);
  EXPECT_EQ(valor_em(s, 300), 20);
  EXPECT_EQ(valor_em(s, 500), std::nullopt) << "a gap";
  EXPECT_EQ(valor_em(s, 1000), 50);
  EXPECT_EQ(valor_em(s, 99), std::nullopt);
  EXPECT_EQ(valor_em(s, 1001), std::nullopt);
}

TEST(MedidorHistorico, VisibleProvidersInOrderEndingWithTheEstimate) {
  teste::PastaTemporaria pasta;
  teste::VariavelTemporaria home("HOME", pasta.caminho().string());
  teste::VariavelTemporaria path("PATH", (pasta / "bin").string());
  const std::string db = (pasta / "varnel.db").string();
  const std::int64_t t1 = kInicio;
  const std::int64_t t2 = kInicio + 600;
  {
    auto s = Store::open(db);
    ASSERT_TRUE(s.ok());
    std::vector<UsoLinha> linhas;
    for (const std::string prov : {"claude", "codex", "antigravity"}) {
      // Each provider gets the same two 5 h readings, 40 % at t1 and 42 % at t2, with no reset
      // instant.
      linhas.push_back({prov, "5h", "Sessão (5 h)", 40, std::nullopt, 300, t1});
      linhas.push_back({prov, "5h", "Sessão (5 h)", 42, std::nullopt, 300, t2});
    }
    linhas.push_back({"codex", "semanal", "7 dias", 7, std::nullopt, 10080, t2});
    ASSERT_TRUE(s->uso_gravar(linhas).ok());
    // 10 000 tokens gave 2 points; 5 000 more since give 1 more.
    ASSERT_TRUE(
        s->tokens_gravar({{"a", "codex", "codex", "", "", (t1 + 1) * 1000, 10000, 0, 0, 0, std::nullopt},
                          {"b", "codex", "codex", "", "", (t2 + 1) * 1000, 5000, 0, 0, 0, std::nullopt}},
                         {})
            .ok());
  }
  Prefs prefs;
  prefs.intervalo_min = 5;
  // The first provider written above is left out of the prefs, so it gets no series though its
  // rows are stored.
  prefs.provedores = {Provedor::codex, Provedor::antigravity};
  const std::int64_t agora = t2 + 700;
  const auto m = Medidor::novo(db, (pasta / "sonda").string(), prefs, [&] { return agora; });

  const auto series = m->historico(kInicio - kDia);
  // One series per stored window of the chosen providers, in the order the prefs list them.
  ASSERT_EQ(series.size(), 3u);
  EXPECT_EQ(series[0].provedor, Provedor::codex);
  EXPECT_EQ(series[0].janela, "5h");
  EXPECT_EQ(series[0].trechos,
            (std::vector<std::vector<PontoUso>>{{p(t1, 40), p(t2, 42), p(agora, 43, Origem::estimado)}}));
  EXPECT_EQ(series[1].janela, "semanal");
  EXPECT_EQ(series[1].trechos, (std::vector<std::vector<PontoUso>>{{p(t2, 7)}}));
  EXPECT_EQ(series[2].provedor, Provedor::antigravity);
  EXPECT_EQ(series[2].trechos, (std::vector<std::vector<PontoUso>>{{p(t1, 40), p(t2, 42)}}))
      << "never estimated";
  // A start after now leaves nothing to show.
  EXPECT_TRUE(m->historico(agora + 1).empty());
}

TEST(MedidorTokensPorDia, TheLastDaysOfOneProvidersLogsInTheLocalZone) {
  teste::PastaTemporaria pasta;
  teste::VariavelTemporaria home("HOME", pasta.caminho().string());
  teste::VariavelTemporaria path("PATH", (pasta / "bin").string());
  teste::VariavelTemporaria tz("TZ", "America/New_York");
  const std::string db = (pasta / "varnel.db").string();
  // 2026-12-13 03:00 UTC is still 12 December in New York.
  const std::int64_t agora = 1'797'130'800;
  // Builds a log line timed in milliseconds with a cost of 0.5, so a day's cost is half its line
  // count.
  const auto linha = [](std::string chave, std::string fonte, std::int64_t segundos, std::int64_t entrada) {
    return TokenLinha{chave, fonte, fonte, "m", "/p", segundos * 1000, entrada, 0, 0, 0, 0.5};
  };
  {
    auto s = Store::open(db);
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(s->tokens_gravar({linha("a", "claude", agora - 60, 100),         // 12 Dec, local
                                  linha("b", "claude", agora - 5 * 3600, 10),    // 12 Dec 17:00 local
                                  linha("c", "claude", agora - 2 * kDia, 7),     // 10 Dec
                                  linha("d", "claude", agora - 3 * kDia, 1000),  // before the three days
                                  linha("e", "codex", agora - 60, 5)},
                                 {})
                    .ok());
  }
  Prefs prefs;
  prefs.provedores = {Provedor::claude};
  const auto m = Medidor::novo(db, (pasta / "sonda").string(), prefs, [&] { return agora; });
  // Three local days ending today; line d, exactly three days old, falls on the day before them.
  // Days without lines are left out, so the middle day is missing and two entries remain, oldest
  // first.
  const auto dias = m->tokens_por_dia(Provedor::claude, 3);
  ASSERT_EQ(dias.size(), 2u);
  EXPECT_EQ(dias[0].chave, "2026-12-10");
  EXPECT_EQ(dias[0].tokens.entrada, 7);
  EXPECT_EQ(dias[1].chave, "2026-12-12");
  // Lines a and b share today's local date: 100 + 10 tokens, 0.5 + 0.5 cost.
  EXPECT_EQ(dias[1].tokens.entrada, 110);
  EXPECT_DOUBLE_EQ(*dias[1].custo, 1.0);
  // A count of one covers only today, where the other provider's single line holds 5 tokens.
  EXPECT_EQ(m->tokens_por_dia(Provedor::codex, 1).at(0).tokens.entrada, 5);
  EXPECT_TRUE(m->tokens_por_dia(Provedor::antigravity, 3).empty());
  EXPECT_TRUE(m->tokens_por_dia(Provedor::claude, 0).empty());
}

TEST(DataEm, TheLocalDateAndDaysAround) {
  // One instant gives different dates by zone; an unknown zone or an instant too large to convert
  // gives no date.
  EXPECT_EQ(data_em(1'797'130'800, "America/New_York"), (Data{2026, 12, 12}));
  EXPECT_EQ(data_em(1'797'130'800, "UTC"), (Data{2026, 12, 13}));
  EXPECT_EQ(data_em(1'797'130'800, "Nowhere/City"), std::nullopt);
  EXPECT_EQ(data_em(std::numeric_limits<std::int64_t>::max(), "UTC"), std::nullopt);
  // Stepping back 13 days crosses a month end; the next two cross a leap day and a year end.
  EXPECT_EQ(somar_dias({2026, 12, 13}, -13), (Data{2026, 11, 30}));
  EXPECT_EQ(somar_dias({2028, 2, 28}, 1), (Data{2028, 2, 29}));
  EXPECT_EQ(somar_dias({2026, 12, 31}, 1), (Data{2027, 1, 1}));
}

}  // namespace
}  // namespace zn
