// Window arithmetic and labels: pace, band, exhaustion, durations, the worst
// weekly window. Pure, except that labels and durations follow the current
// language.
//
// A window is weekly when it lasts 10080 minutes or more. It started at
// `reinicia_em` minus its length; "elapsed" is the time since then.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zn/usage/tipos.hpp"

namespace zn {

// How fast the window is being spent: `usado_pct` / (elapsed / length), so
// 100 is exactly the rate that reaches 100 % at the reset. None without a
// reset instant, in the first hour of a weekly window or the first 15
// minutes of another, once the reset has passed, and for a window of length 0.
std::optional<double> ritmada_de(const Janela& j, std::int64_t agora);

// bom up to a pace of 100 (and without one), atencao up to 120, acima beyond.
Faixa faixa_de(std::optional<double> ritmada);

// When the window runs out at its average rate so far (seconds since the
// epoch), if that is before its reset; none unless the pace is above 100.
// A window already spent gives an instant at or before `agora`.
std::optional<std::int64_t> acaba_em_de(const Janela& j, std::int64_t agora);

// "nesse ritmo, acaba em 1 h 2 min" / "at this pace, runs out in 1h 2m" for
// `segundos` from now (negative counts as 0).
std::string acaba_em_texto(std::int64_t segundos);

// The largest two units from the first one that counts, seconds dropped:
// "2 d 7 h", "1 h 0 min", "0 min" / "2d 7h", "1h 0m", "0m". Negative counts
// as 0.
std::string formatar_duracao(std::int64_t segundos);

// `a + b` and `a - b`, saturating at the ends of the 64-bit range instead of
// overflowing. Instants come from outside (a log can carry any reset time),
// so every time left or time since is taken with these.
std::int64_t somar_saturado(std::int64_t a, std::int64_t b) noexcept;
std::int64_t subtrair_saturado(std::int64_t a, std::int64_t b) noexcept;

// The label to show for a window: the session and 7-day labels for "5h" and
// "semanal", "{grupo} (7 dias)" / "{grupo} (7 days)" for "semanal:" windows,
// otherwise the reader's own label.
std::string rotulo_da_janela(const Janela& j);

// "Ritmada semanal 112,3%" / "Weekly pace 112.3%": one decimal, rounded.
std::string ritmada_semanal(double r);

// The reading's "semanal" window (id starting with "semanal") most at risk:
// one with a pace over one without, then the higher pace, then the higher
// use; ties go to the later window. None when it has no such window.
std::optional<Janela> pior_semanal(const Leitura& leitura, std::int64_t agora);

// The menu-bar icon for `leituras` at `agora`: the used percentage ("87%")
// of the weekly window furthest ahead of pace (pace above 100; ties go to the
// later window), band acima above a pace of 120 or at 80 % used, else
// atencao. No text and band bom when no weekly window is ahead of pace.
// Stale and failed readings count too.
Icone icone_de(const std::vector<Leitura>& leituras, std::int64_t agora);

}  // namespace zn
