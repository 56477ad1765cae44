// Estimates of stale window figures.
#include "zn/usage/calibracao.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apoio/ambiente.hpp"
#include "zn/store.hpp"
#include "zn/usage/medidor.hpp"

namespace zn {
namespace {

// Two readings an hour apart, and a now half an hour after the second.
constexpr std::int64_t kT1 = 1'750'000'000;
constexpr std::int64_t kT2 = kT1 + 3600;
constexpr std::int64_t kAgora = kT2 + 1800;
// An empty reset instant for readings that carry none.
constexpr std::optional<std::int64_t> kSemReinicio;

// One reading of the 5h window at `pct`, taken at `lido_em`.
UsoLinha leitura(double pct, std::int64_t lido_em, std::optional<std::int64_t> reinicia_em = kSemReinicio,
                 const std::string& provedor = "claude") {
  return UsoLinha{provedor, "5h", "Sessão (5 h)", pct, reinicia_em, 300, lido_em};
}

// One token row at `segundos` with the given counts.
TokenLinha gasto(std::int64_t segundos, std::int64_t entrada, std::int64_t cache_lido = 0,
                 const std::string& provedor = "claude") {
  // The counter keeps every token row's key distinct across all calls. Times are stored in
  // milliseconds.
  static int n = 0;
  return TokenLinha{"k" + std::to_string(n++),
                    provedor,
                    provedor,
                    "",
                    "",
                    segundos * 1000,
                    entrada,
                    0,
                    cache_lido,
                    0,
                    std::nullopt};
}

// esperado is nullopt where no estimate may be made.
struct Caso {
  const char* nome;
  std::vector<UsoLinha> leituras;
  std::vector<TokenLinha> tokens;
  std::optional<double> esperado;
  std::int64_t agora = kAgora;
};

TEST(Estimativa, Cases) {
  // In the first case the figure grew 2 points over the 6000 + 4000 tokens from kT1 up to kT2, so
  // the 5000 after kT2 add 1 point: 42 + 1 = 43. Cache reads weigh a tenth: 1,000,000 of them
  // count as 100,000 between readings, and 100,000 after give 44. Five cache reads weigh 0.5,
  // which rounds up to 1, so the 1 token after adds 2 points; four weigh 0.4 and give nothing.
  const Caso casos[] = {
      {"growth per token carried over",
       {leitura(40, kT1), leitura(42, kT2)},
       {gasto(kT1, 6000), gasto(kT2 - 1, 4000), gasto(kAgora, 5000)},
       43},
      {"only the last two readings count",
       {leitura(10, kT1 - 60), leitura(40, kT1), leitura(42, kT2)},
       {gasto(kT1 + 1, 10000), gasto(kT2 + 1, 5000)},
       43},
      {"nothing spent since: the latest figure",
       {leitura(40, kT1), leitura(42, kT2)},
       {gasto(kT1 + 1, 10000)},
       42},
      {"equal future resets",
       {leitura(40, kT1, kAgora + 1), leitura(42, kT2, kAgora + 1)},
       {gasto(kT1 + 1, 10000), gasto(kT2 + 1, 5000)},
       43},
      {"cache reads weigh a tenth",
       {leitura(40, kT1), leitura(42, kT2)},
       {gasto(kT1 + 1, 0, 1'000'000), gasto(kT2 + 1, 100'000)},
       44},
      {"capped at 100",
       {leitura(40, kT1), leitura(42, kT2)},
       {gasto(kT1 + 1, 10), gasto(kT2 + 1, 1'000'000)},
       100},
      {"half a weighted token rounds up to one",
       {leitura(40, kT1), leitura(42, kT2)},
       {gasto(kT1 + 1, 0, 5), gasto(kT2 + 1, 1)},
       44},
      {"no growth", {leitura(20, kT1), leitura(20, kT2)}, {gasto(kT1 + 1, 10000)}, std::nullopt},
      {"a drop (an unseen reset)",
       {leitura(60, kT1), leitura(5, kT2)},
       {gasto(kT1 + 1, 10000)},
       std::nullopt},
      {"different resets",
       {leitura(40, kT1, kAgora + 1), leitura(42, kT2, kAgora + 2)},
       {gasto(kT1 + 1, 10000)},
       std::nullopt},
      {"one reset missing",
       {leitura(40, kT1), leitura(42, kT2, kAgora + 1)},
       {gasto(kT1 + 1, 10000)},
       std::nullopt},
      {"reset reached",
       {leitura(40, kT1, kAgora), leitura(42, kT2, kAgora)},
       {gasto(kT1 + 1, 10000)},
       std::nullopt},
      {"another provider's tokens",
       {leitura(40, kT1), leitura(42, kT2)},
       {gasto(kT1 + 1, 10000, 0, "codex")},
       std::nullopt},
      {"less than half a weighted token between",
       {leitura(40, kT1), leitura(42, kT2)},
       {gasto(kT1 + 1, 0, 4)},
       std::nullopt},
      {"the earlier reading is older than 7 days",
       {leitura(40, kAgora - 604'801), leitura(42, kT2)},
       {gasto(kAgora - 604'000, 10000)},
       std::nullopt},
      {"a single reading", {leitura(42, kT2)}, {gasto(kT1, 10000)}, std::nullopt},
  };
  for (const Caso& c : casos) {
    // A fresh in-memory store per case keeps each case's rows apart.
    auto banco = Store::open_in_memory();
    ASSERT_TRUE(banco.ok());
    ASSERT_TRUE(banco->uso_gravar(c.leituras).ok());
    ASSERT_TRUE(banco->tokens_gravar(c.tokens, {}).ok());
    const auto e = estimativa(*banco, Provedor::claude, "5h", c.agora);
    // ASSERT ends the whole test at the first case whose presence differs, so the later cases are
    // not run.
    ASSERT_EQ(e.has_value(), c.esperado.has_value()) << c.nome;
    if (e) {
      EXPECT_DOUBLE_EQ(*e, *c.esperado) << c.nome;
    }
  }
}

TEST(Estimativa, TheMeterShowsItForOldClaudeAndCodexFiguresOnly) {
  teste::PastaTemporaria pasta;
  // HOME and PATH point into the temporary folder, so the meter's program search sees only folders
  // that hold nothing.
  teste::VariavelTemporaria home("HOME", pasta.caminho().string());
  teste::VariavelTemporaria path("PATH", (pasta / "bin").string());
  const std::string db = (pasta / "varnel.db").string();
  {
    // The enclosing scope closes this store before the meter opens the same file.
    auto s = Store::open(db);
    ASSERT_TRUE(s.ok());
    std::vector<UsoLinha> linhas;
    for (const std::string p : {"claude", "codex", "antigravity"}) {
      linhas.push_back(leitura(40, kT1, kSemReinicio, p));
      linhas.push_back(leitura(42, kT2, kSemReinicio, p));
    }
    ASSERT_TRUE(s->uso_gravar(linhas).ok());
    ASSERT_TRUE(
        s->tokens_gravar({gasto(kT1 + 1, 10000), gasto(kT2 + 1, 5000), gasto(kT1 + 1, 1000, 0, "codex"),
                          gasto(kT2 + 1, 1000, 0, "codex"), gasto(kT1 + 1, 10000, 0, "antigravity"),
                          gasto(kT2 + 1, 5000, 0, "antigravity")},
                         {})
            .ok());
  }
  Prefs prefs;
  prefs.intervalo_min = 5;
  prefs.provedores = {Provedor::claude, Provedor::codex, Provedor::antigravity};
  std::int64_t agora = kT2 + 600;
  // The clock lambda captures agora by reference, so the test moves time just by assigning to it.
  const auto m = Medidor::novo(db, (pasta / "sonda").string(), prefs, [&] { return agora; });

  // ultimas() is called afresh on each use, so every check sees the current agora. Here indices 0,
  // 1 and 2 are Claude, Codex and Antigravity.
  auto janela = [&](std::size_t i) { return m->ultimas().at(i).janelas.at(0); };
  EXPECT_EQ(janela(0).origem, Origem::oficial) << "600 s old is not stale yet";
  EXPECT_EQ(janela(0).usado_pct, 42);

  // One second older, the figures count as stale. Claude grew 2 points over 10000 tokens, so 5000
  // after kT2 give 43. Codex grew 2 points over 1000 tokens, so 1000 after give 44. Antigravity
  // keeps its official 42.
  agora = kT2 + 601;
  EXPECT_EQ(janela(0).origem, Origem::estimado);
  EXPECT_DOUBLE_EQ(janela(0).usado_pct, 43);
  EXPECT_EQ(janela(1).origem, Origem::estimado);
  EXPECT_DOUBLE_EQ(janela(1).usado_pct, 44);
  EXPECT_EQ(janela(2).origem, Origem::oficial);
  EXPECT_EQ(janela(2).usado_pct, 42);
}

}  // namespace
}  // namespace zn
