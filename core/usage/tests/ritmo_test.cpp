/*
 * Checks how icone_de picks, across every reading, the weekly window furthest ahead of its pace
 * and turns it into a used-percent text and a band. Each case builds readings through the shared
 * test helpers, choosing elapsed time to hit a target pace, and compares the whole Icone with the
 * expected one. An empty Icone means nothing is shown: no readings, a pace of exactly 100, a
 * window too young to have a pace, or only a 5-hour window. Ties, rounding of halves and readings
 * that are stale or failed each have a case.
 */
#include <gtest/gtest.h>

#include "apoio/janelas.hpp"
#include "zn/usage/limites.hpp"

namespace zn {
namespace {

using teste::janela;
using teste::kAgora;
using teste::kCincoH;
using teste::semanal;

// Seconds in a 7-day week: 7 × 86400.
constexpr std::int64_t kSemanaS = 604800;

// Started `decorrido` seconds ago with a pace of about `ritmada`.
Janela com_ritmada(double ritmada, double usado_pct, std::string id = "semanal") {
  // Inverts pace = used % × week / elapsed: ritmada 101 and 85 % give 85 × 604800 / 101 =
  // 508990.09, cut to 508990 seconds, for a pace of about 101.0002; the cut only ever pushes the
  // pace a little up.
  const auto decorrido = static_cast<std::int64_t>(usado_pct * kSemanaS / ritmada);
  return semanal(usado_pct, decorrido, std::move(id));
}

Leitura leitura(Provedor p, std::vector<Janela> janelas, EstadoLeitura estado = EstadoLeitura::ok(),
                bool desatualizada = false) {
  return Leitura{p, std::move(janelas), kAgora, std::move(estado), desatualizada};
}

TEST(IconeDe, ShowsTheWeeklyWindowMostAheadOfPace) {
  struct Caso {
    const char* nome;
    std::vector<Leitura> leituras;
    Icone esperado;
  };
  // The band depends on more than pace: pace 101 is acima at 85 % but atencao at 50 %. In the tie
  // case 60 % at half a week and 30 % at a quarter are both pace 120, and the later reading,
  // Codex, wins.
  const Caso casos[] = {
      {"no readings", {}, Icone{}},
      {"pace 101, 85 % used", {leitura(Provedor::codex, {com_ritmada(101, 85)})}, Icone{"85%", Faixa::acima}},
      {"pace 101, 50 % used",
       {leitura(Provedor::codex, {com_ritmada(101, 50)})},
       Icone{"50%", Faixa::atencao}},
      {"pace exactly 100", {leitura(Provedor::codex, {semanal(50, kSemanaS / 2)})}, Icone{}},
      {"pace above 120", {leitura(Provedor::codex, {com_ritmada(121, 30)})}, Icone{"30%", Faixa::acima}},
      {"no pace yet", {leitura(Provedor::codex, {semanal(90, 3599)})}, Icone{}},
      {"the 5-hour window never shows",
       {leitura(Provedor::claude, {janela("5h", 90, 1800, kCincoH)})},
       Icone{}},
      {"halves round away from zero",
       {leitura(Provedor::codex, {com_ritmada(110, 80.5)})},
       Icone{"81%", Faixa::acima}},
      {"highest pace across readings",
       {leitura(Provedor::claude, {com_ritmada(130, 40), com_ritmada(150, 20, "semanal:Opus")}),
        leitura(Provedor::codex, {com_ritmada(140, 70)})},
       Icone{"20%", Faixa::acima}},
      {"equal paces go to the later",
       {leitura(Provedor::claude, {semanal(60, kSemanaS / 2)}),
        leitura(Provedor::codex, {semanal(30, kSemanaS / 4)})},
       Icone{"30%", Faixa::atencao}},
      {"stale and failed readings count",
       {leitura(Provedor::claude, {com_ritmada(105, 40)}, EstadoLeitura::tempoEsgotado(), true)},
       Icone{"40%", Faixa::atencao}},
  };
  // The case name goes into the failure message, since the cases share one loop.
  for (const auto& c : casos)
    EXPECT_EQ(icone_de(c.leituras, kAgora), c.esperado) << c.nome;
}

}  // namespace
}  // namespace zn
