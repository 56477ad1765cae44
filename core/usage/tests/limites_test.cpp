/*
 * Table tests for the pace figures of usage windows: ritmada_de scales the percentage used to the
 * whole window, faixa_de sorts that figure into three bands, acaba_em_de projects when the quota
 * runs out at the average rate, and pior_semanal picks the weekly window to show. The window
 * helpers build a window at a percentage with a given number of seconds already elapsed at kAgora.
 */
#include "zn/usage/limites.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "apoio/janelas.hpp"

namespace zn {
namespace {

using teste::janela;
using teste::kAgora;
using teste::kCincoH;
using teste::kSemana;
using teste::semanal;

// One week in seconds, whereas kSemana is in minutes like a Janela's length.
constexpr std::int64_t kSemanaS = 604800;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// A weekly window at 50 % with only its reset instant chosen, to try a missing instant and the
// extremes.
Janela com_reinicio(std::optional<std::int64_t> reinicia_em, std::uint32_t duracao_min = kSemana) {
  return Janela{"semanal", "", 50, reinicia_em, duracao_min, Origem::oficial};
}

TEST(RitmadaDe, DefinedOnlyFromTheMinimumElapsedToTheEndOfTheWindow) {
  struct Caso {
    const char* nome;
    Janela j;
    std::optional<double> esperada;
  };
  // Pace is use times length over time elapsed: one hour into a week at 10 % gives 10 × 604800 /
  // 3600 = 1680. The minimum elapsed is an hour for the weekly and the 20000-minute windows and 15
  // minutes for the 5 h one; a past reset, zero length or no reset gives no pace.
  const Caso casos[] = {
      {"weekly, first hour", semanal(10, 3599), std::nullopt},
      {"weekly, exactly one hour", semanal(10, 3600), 10.0 * kSemanaS / 3600},
      {"weekly, half-way", semanal(60, kSemanaS / 2), 120},
      {"weekly, resets now", semanal(70, kSemanaS), 70},
      {"weekly, reset one second ago", semanal(70, kSemanaS + 1), std::nullopt},
      {"weekly, reset long ago", semanal(70, 3 * kSemanaS), std::nullopt},
      {"5h, first 15 minutes", janela("5h", 5, 899, kCincoH), std::nullopt},
      {"5h, exactly 15 minutes", janela("5h", 5, 900, kCincoH), 100},
      {"5h, an hour in is not weekly", janela("5h", 5, 3599, kCincoH), 5.0 * 18000 / 3599},
      {"longer than a week counts as weekly", janela("x", 5, 3599, 20000), std::nullopt},
      {"length 0", janela("x", 5, 900, 0), std::nullopt},
      {"length 0, reset now", janela("x", 5, 0, 0), std::nullopt},
      {"no reset instant", com_reinicio(std::nullopt), std::nullopt},
      {"reset at the far past", com_reinicio(kMin), std::nullopt},
      {"reset at the far future", com_reinicio(kMax), std::nullopt},
  };
  for (const auto& c : casos) {
    const auto r = ritmada_de(c.j, kAgora);
    ASSERT_EQ(r.has_value(), c.esperada.has_value()) << c.nome;
    if (r) {
      EXPECT_DOUBLE_EQ(*r, *c.esperada) << c.nome;
    }
  }
}

TEST(RitmadaDe, ThreeAndAHalfDaysBeforeTheReset) {
  // Reset in 3.5 days: 60 % used is exactly on 120, 61 % beyond it.
  EXPECT_EQ(faixa_de(ritmada_de(semanal(60, kSemanaS / 2), kAgora)), Faixa::atencao);
  EXPECT_EQ(faixa_de(ritmada_de(semanal(61, kSemanaS / 2), kAgora)), Faixa::acima);
}

TEST(FaixaDe, StrictBoundsAt100And120) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Up to 100 is good, above it up to 120 is attention, above 120 is over; no pace and NaN both
  // count as good.
  const std::pair<std::optional<double>, Faixa> casos[] = {
      {std::nullopt, Faixa::bom}, {0.0, Faixa::bom},       {100.0, Faixa::bom}, {100.001, Faixa::atencao},
      {120.0, Faixa::atencao},    {120.001, Faixa::acima}, {1e9, Faixa::acima}, {nan, Faixa::bom},
  };
  for (const auto& [ritmada, faixa] : casos) {
    EXPECT_EQ(faixa_de(ritmada), faixa) << (ritmada ? std::to_string(*ritmada) : "none");
  }
}

TEST(AcabaEmDe, InstantAtTheAverageRateWhenAheadOfPace) {
  struct Caso {
    const char* nome;
    Janela j;
    std::optional<std::int64_t> esperado;
  };
  // Now plus the remaining share over the average rate: at 50 % a quarter in, the other 50 % takes
  // another quarter week, before the reset three quarters away. At 120 % halfway, -20 / (120 /
  // 302400) = -50400 puts it in the past.
  const Caso casos[] = {
      // Pace 200: runs out half-way through the week.
      {"50 % a quarter in", semanal(50, kSemanaS / 4), kAgora + kSemanaS / 4},
      {"pace exactly 100", semanal(50, kSemanaS / 2), std::nullopt},
      {"pace just above 100, rounded onto the reset", semanal(50.00001, kSemanaS / 2), std::nullopt},
      {"nothing used", semanal(0, kSemanaS / 4), std::nullopt},
      {"no pace yet", semanal(50, 3599), std::nullopt},
      {"reset already past", semanal(150, kSemanaS + 60), std::nullopt},
      {"spent exactly", semanal(100, kSemanaS / 2), kAgora},
      {"over the quota", semanal(120, kSemanaS / 2), kAgora - 50400},
      // 68 / (32 / 900) = 1912.5 and -20 / (120 / 3621) = -603.5: halves
      // round away from zero.
      {"half up", janela("5h", 32, 900, kCincoH), kAgora + 1913},
      {"half down", semanal(120, 3621), kAgora - 604},
      // An infinite figure gives no number of seconds: counted as 0.
      {"infinite use", semanal(std::numeric_limits<double>::infinity(), 7200), kAgora},
  };
  for (const auto& c : casos)
    EXPECT_EQ(acaba_em_de(c.j, kAgora), c.esperado) << c.nome;
}

TEST(PiorSemanal, RanksByHavingAPaceThenPaceThenUse) {
  struct Caso {
    const char* nome;
    std::vector<Janela> janelas;
    std::optional<std::size_t> esperada;  // index into janelas
  };
  const Janela sem_ritmo_95 = semanal(95, 60);
  // Sixty seconds in, this window has no pace yet however high its use.
  const Caso casos[] = {
      {"no weekly window", {janela("5h", 99, 3600, kCincoH)}, std::nullopt},
      {"pace beats no pace, later", {sem_ritmo_95, semanal(60, kSemanaS * 6 / 11)}, 1},  // pace 110
      {"pace beats no pace, earlier", {semanal(60, kSemanaS * 6 / 11), sem_ritmo_95}, 0},
      {"tie without a pace goes to the later",
       {semanal(40, 60, "semanal"), semanal(40, 60, "semanal:Opus")},
       1},
      {"higher pace beats higher use", {semanal(90, kSemanaS), semanal(20, 7200)}, 1},
      {"equal pace, higher use", {semanal(60, kSemanaS / 2), semanal(30, kSemanaS / 4)}, 0},
      {"equal pace, higher use later", {semanal(30, kSemanaS / 4), semanal(60, kSemanaS / 2)}, 1},
      {"exact tie goes to the later",
       {semanal(30, kSemanaS / 4, "semanal:a"), semanal(30, kSemanaS / 4, "semanal:b")},
       1},
      // Only ids starting with "semanal" compete, whatever their length.
      {"id decides, not length",
       {semanal(20, 7200), janela("outra", 99, 7200, kSemana), janela("semanal:x", 99, 900, kCincoH)},
       2},
  };
  // Pace 1680 at 20 % two hours in beats 90 % at the reset, and the last case's 5 h window with a
  // weekly id wins on pace 1980.
  for (const auto& c : casos) {
    // Every case is one provider's ok, current reading, so only the windows differ.
    const Leitura l{Provedor::claude, c.janelas, kAgora, EstadoLeitura::ok(), false};
    const auto pior = pior_semanal(l, kAgora);
    ASSERT_EQ(pior.has_value(), c.esperada.has_value()) << c.nome;
    if (pior) {
      EXPECT_EQ(*pior, c.janelas[*c.esperada]) << c.nome;
    }
  }
}

}  // namespace
}  // namespace zn
