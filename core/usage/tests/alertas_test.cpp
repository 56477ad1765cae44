/*
 * Checks the alert rules end to end: `alertas` turns readings into alerts under a set of
 * preferences, dropping alerts already sent and readings that are stale, not ok or of hidden
 * providers, and `mesmo_aviso` decides which earlier alert counts as already sent. `texto_aviso`
 * is checked for every alert kind in both languages, with `ComIdioma` switching the language only
 * for the scope that holds it. Weekly windows come from `semanal(usado, elapsed)`, where the
 * second figure is the seconds already gone in the week, so the pace is `usado / (elapsed /
 * kSemanaS) * 100`.
 */
#include "zn/usage/alertas.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "apoio/com_idioma.hpp"
#include "apoio/janelas.hpp"
#include "zn/usage/limites.hpp"

namespace zn {
namespace {

using teste::ComIdioma;
using teste::janela;
using teste::kAgora;
using teste::kCincoH;
using teste::semanal;

// 7 × 86400 seconds: used to place a weekly window's elapsed time against its full length when
// computing the pace.
constexpr std::int64_t kSemanaS = 604800;
// A weekly window one minute before its reset.
constexpr std::int64_t kUltimoMinuto = kSemanaS - 60;

// The preferences most cases start from, with every provider shown so that no case is filtered out
// by provider; cases copy it and reset single thresholds.
Prefs padrao() {
  return Prefs{80, 95, 100, 95, 5, {Provedor::claude, Provedor::codex, Provedor::antigravity}};
}

// A current, ok reading taken at `kAgora`, the only kind `alertas` acts on, as the second test
// shows.
Leitura leitura(Provedor p, std::vector<Janela> janelas) {
  return Leitura{p, std::move(janelas), kAgora, EstadoLeitura::ok(), false};
}

// The identifying fields of an alert, for compact comparisons.
struct Chave {
  Provedor provedor;
  std::string janela, limite;
  bool operator==(const Chave&) const = default;
};

// Reduces alerts to provider, window and kind so that the whole list can be compared in one
// `EXPECT_EQ`, leaving out texts and reset instants.
std::vector<Chave> chaves(const std::vector<Aviso>& avisos) {
  std::vector<Chave> r;
  for (const auto& a : avisos)
    r.push_back({a.provedor, a.janela, a.limite});
  return r;
}

// Lets gtest print a `Chave` as provider/window/kind when a comparison of key lists fails.
std::ostream& operator<<(std::ostream& os, const Chave& c) {
  return os << provedor_texto(c.provedor) << '/' << c.janela << '/' << c.limite;
}

// Each case gives windows and preferences and expects the kinds of the alerts in order; a weekly
// window gets at most one threshold kind, the highest one reached (96 % gives "95", not "80" too),
// threshold kinds compare with `>=`, and the pace kind needs a pace strictly above 100, so 50 % at
// half the week (pace 100) gives nothing.
TEST(Alertas, RulesPerWindow) {
  // A 5-hour window one hour into its period, far from its reset, so only its usage decides.
  const auto cinco_h = [](double usado) { return janela("5h", usado, 3600, kCincoH); };
  struct Caso {
    const char* nome;
    std::vector<Janela> janelas;
    Prefs prefs;
    std::vector<std::string> limites;  // of the alerts, in order
  };
  // Variants of the defaults: without the 80 % alert, without the pace alert, with the 80 % kind
  // fired at 70 %, and with every threshold absent.
  Prefs sem80 = padrao();
  sem80.semanal80.reset();
  Prefs sem_ritmada = padrao();
  sem_ritmada.ritmada.reset();
  Prefs limite70 = padrao();
  limite70.semanal80 = 70;
  Prefs nenhum{std::nullopt, std::nullopt, std::nullopt, std::nullopt, 5, padrao().provedores};

  // In "85 % at pace 130", 85 / (395446 / 604800) ≈ 130, above 100, so the pace alert follows the
  // threshold one; in "no pace in the first hour", 3599 s elapsed would give a pace far above 100,
  // yet no alert comes before one hour has gone by. A reset at or before `kAgora` means the
  // figures are of a finished period and give nothing.
  const Caso casos[] = {
      {"96 %: 95 only", {semanal(96, kUltimoMinuto)}, padrao(), {"95"}},
      {"95 % exactly", {semanal(95, kUltimoMinuto)}, padrao(), {"95"}},
      {"90 %: 80", {semanal(90, kUltimoMinuto)}, padrao(), {"80"}},
      {"80 % exactly", {semanal(80, kUltimoMinuto)}, padrao(), {"80"}},
      {"79.9 %: nothing", {semanal(79.9, kUltimoMinuto)}, padrao(), {}},
      {"80 off, 95 still on",
       {semanal(96, kUltimoMinuto), semanal(90, kUltimoMinuto, "semanal:x")},
       sem80,
       {"95"}},
      {"kind keeps its key under another threshold", {semanal(75, kUltimoMinuto)}, limite70, {"80"}},
      {"85 % at pace 130: 80 then pace", {semanal(85, 395446)}, padrao(), {"80", "ritmada"}},
      {"pace alert off", {semanal(85, 395446)}, sem_ritmada, {"80"}},
      {"pace exactly at the threshold", {semanal(50, kSemanaS / 2)}, padrao(), {}},
      {"no pace in the first hour", {semanal(50, 3599)}, padrao(), {}},
      {"5h at 95.4 %", {cinco_h(95.4)}, padrao(), {"5h-95"}},
      {"5h at 94.9 %", {cinco_h(94.9)}, padrao(), {}},
      // Ahead of pace and past 80 %, but a 5-hour window only has its own kind.
      {"5h gets no weekly kinds",
       {cinco_h(90)},
       Prefs{80, 95, 100, std::nullopt, 5, padrao().provedores},
       {}},
      {"other short windows never alert", {janela("mensal", 99, 3600, 3000)}, padrao(), {}},
      {"no reset instant", {Janela{"semanal", "", 99, std::nullopt, 10080, Origem::oficial}}, padrao(), {}},
      // Figures of a period that is over (a log from days ago) say nothing
      // about the current one.
      {"weekly reset at this very second", {semanal(99, kSemanaS)}, padrao(), {}},
      {"weekly reset a day ago", {semanal(99, kSemanaS + 86400)}, padrao(), {}},
      {"5h reset at this very second",
       {cinco_h(99), janela("5h", 99, 5 * 3600, kCincoH)},
       padrao(),
       {"5h-95"}},
      {"every threshold absent", {semanal(99, 7200), cinco_h(99)}, nenhum, {}},
      {"window order, then kind order",
       {cinco_h(99), semanal(97, 7200, "semanal:a"), semanal(81, kUltimoMinuto, "semanal:b")},
       padrao(),
       {"5h-95", "95", "ritmada", "80"}},
  };
  // Every case reads one Codex reading with no alert sent before, at `kAgora`.
  for (const auto& c : casos) {
    const auto avisos = alertas({leitura(Provedor::codex, c.janelas)}, c.prefs, {}, kAgora);
    std::vector<std::string> limites;
    for (const auto& a : avisos)
      limites.push_back(a.limite);
    EXPECT_EQ(limites, c.limites) << c.nome;
  }
}

// Both windows of a full reading alert only when the reading is ok, not stale and of a provider
// listed in `Prefs::provedores`; any one of these failing removes every alert of that reading.
TEST(Alertas, OnlyCurrentOkReadingsOfVisibleProviders) {
  const std::vector<Janela> cheias = {semanal(99, kUltimoMinuto), janela("5h", 99, 3600, kCincoH)};
  const auto com = [&](Provedor p, EstadoLeitura estado, bool desatualizada) {
    return Leitura{p, cheias, kAgora, std::move(estado), desatualizada};
  };
  Prefs sem_claude = padrao();
  sem_claude.provedores = {Provedor::codex, Provedor::antigravity};
  struct Caso {
    const char* nome;
    Leitura leitura;
    Prefs prefs;
    bool alerta;
  };
  // An unknown screen and a timeout are both non-ok states; "stale ok reading" differs from the
  // first case only in the stale flag, and "provider not shown" only in the preferences.
  const Caso casos[] = {
      {"current ok reading", com(Provedor::claude, EstadoLeitura::ok(), false), padrao(), true},
      {"stale ok reading", com(Provedor::claude, EstadoLeitura::ok(), true), padrao(), false},
      {"timed out", com(Provedor::claude, EstadoLeitura::tempoEsgotado(), false), padrao(), false},
      {"unknown screen", com(Provedor::claude, EstadoLeitura::telaDesconhecida("2.1"), false), padrao(),
       false},
      {"provider not shown", com(Provedor::claude, EstadoLeitura::ok(), false), sem_claude, false},
  };
  for (const auto& c : casos) {
    const auto avisos = alertas({c.leitura}, c.prefs, {}, kAgora);
    if (!c.alerta) {
      EXPECT_TRUE(avisos.empty()) << c.nome;
      continue;
    }
    // Both windows alert, each carrying its own reset instant.
    EXPECT_EQ(chaves(avisos),
              (std::vector<Chave>{{Provedor::claude, "semanal", "95"}, {Provedor::claude, "5h", "5h-95"}}))
        << c.nome;
    // Asserted before indexing so that a wrong count stops the case instead of reading past the
    // end.
    ASSERT_EQ(avisos.size(), 2u);
    EXPECT_EQ(avisos[0].reinicia_em, cheias[0].reinicia_em);
    EXPECT_EQ(avisos[1].reinicia_em, cheias[1].reinicia_em);
  }
}

// Two alerts are the same when provider, window and kind match byte for byte and both resets lie
// less than 1800 s apart; the text plays no part, and a reset present on one side only never
// matches.
TEST(MesmoAviso, SameKeyAndResetsLessThanHalfAnHourApart) {
  const std::int64_t r = kAgora + 86400;
  const Aviso base{Provedor::codex, "semanal", "80", r, "texto"};
  const auto com = [&](auto&& mudar) {
    Aviso a = base;
    mudar(a);
    return a;
  };
  struct Caso {
    const char* nome;
    Aviso outro;
    bool mesmo;
  };
  // The 1799/1800 pairs pin the boundary on both sides, and the far-past reset checks that a gap
  // as large as the whole `int64_t` range still reads as different.
  const Caso casos[] = {
      {"identical", base, true},
      {"texts differ", com([](Aviso& a) { a.texto = "other"; }), true},
      {"reset 1799 s later", com([&](Aviso& a) { a.reinicia_em = r + 1799; }), true},
      {"reset 1799 s earlier", com([&](Aviso& a) { a.reinicia_em = r - 1799; }), true},
      {"reset 1800 s later", com([&](Aviso& a) { a.reinicia_em = r + 1800; }), false},
      {"reset 1800 s earlier", com([&](Aviso& a) { a.reinicia_em = r - 1800; }), false},
      {"one reset absent", com([](Aviso& a) { a.reinicia_em.reset(); }), false},
      {"reset at the far past",
       com([](Aviso& a) { a.reinicia_em = std::numeric_limits<std::int64_t>::min(); }), false},
      {"other provider", com([](Aviso& a) { a.provedor = Provedor::claude; }), false},
      {"other window", com([](Aviso& a) { a.janela = "semanal:x"; }), false},
      {"other kind", com([](Aviso& a) { a.limite = "95"; }), false},
      {"kind compared byte for byte", com([](Aviso& a) { a.limite = "80 "; }), false},
  };
  // Each case runs in both argument orders, since the rule has to be symmetric.
  for (const auto& c : casos) {
    EXPECT_EQ(mesmo_aviso(base, c.outro), c.mesmo) << c.nome;
    EXPECT_EQ(mesmo_aviso(c.outro, base), c.mesmo) << c.nome;
  }
  // Two alerts that both lack a reset instant are the same.
  Aviso sem_reinicio = base;
  sem_reinicio.reinicia_em.reset();
  EXPECT_TRUE(mesmo_aviso(sem_reinicio, sem_reinicio));
}

// An alert of the same kind already sent is dropped while the reading's reset stays within 1800 s
// of the sent one's; once it moves 1800 s, a new period is assumed and the alert comes again.
TEST(Alertas, AlreadySentAlertsAreDroppedUntilTheResetMovesHalfAnHour) {
  // 90 % at half the week gives a pace of 180, so both "80" and "ritmada" fire when nothing has
  // been sent.
  const Janela j = semanal(90, kSemanaS / 2);  // "80" and "ritmada"
  const std::int64_t r = *j.reinicia_em;
  const auto enviado = [](std::int64_t reinicia_em, std::string limite = "80") {
    return Aviso{Provedor::codex, "semanal", std::move(limite), reinicia_em, ""};
  };
  struct Caso {
    const char* nome;
    std::int64_t reinicia_na_leitura;
    std::vector<Aviso> ja_avisados;
    std::vector<std::string> limites;
  };
  // In "sent in an earlier period too", the "80" sent at `r` is 1800 s from the reading's reset
  // and no longer blocks, while the "ritmada" sent at `r + 1800` matches exactly and does.
  const Caso casos[] = {
      {"nothing sent", r, {}, {"80", "ritmada"}},
      {"same reset", r, {enviado(r)}, {"ritmada"}},
      {"reset moved 600 s later", r + 600, {enviado(r)}, {"ritmada"}},
      {"reset moved 1800 s later", r + 1800, {enviado(r)}, {"80", "ritmada"}},
      {"sent in an earlier period too", r + 1800, {enviado(r), enviado(r + 1800, "ritmada")}, {"80"}},
      {"both kinds sent", r, {enviado(r), enviado(r, "ritmada")}, {}},
  };
  for (const auto& c : casos) {
    // The reading moves with its reset instant, so the pace stays the same.
    Janela movida = j;
    movida.reinicia_em = c.reinicia_na_leitura;
    // Moving `agora` by the same amount as the reset keeps the elapsed time, and with it the pace,
    // unchanged, so only the already-sent list decides.
    const std::int64_t agora = kAgora + (c.reinicia_na_leitura - r);
    const auto avisos = alertas({leitura(Provedor::codex, {movida})}, padrao(), c.ja_avisados, agora);
    std::vector<std::string> limites;
    for (const auto& a : avisos)
      limites.push_back(a.limite);
    EXPECT_EQ(limites, c.limites) << c.nome;
  }
}

// Texts, compared whole: the middle dot is U+00B7 and the dash U+2014.
struct Texto {
  const char* nome;
  Provedor provedor;
  Janela janela;
  const char* limite;
  std::optional<std::int64_t> acaba_em;
  const char* pt;
  const char* en;
};

// Every kind rendered in Portuguese and English: only the two largest time units are shown (2 d 3
// h 4 min 5 s becomes "2 d 3 h"), percentages are rounded half away from zero, the time until
// exhaustion appears only for "ritmada", and only a leading "semanal" in the window id becomes
// "weekly".
TEST(TextoAviso, EveryKindInBothLanguages) {
  // Reset in 2 d 3 h 4 min 5 s; runs out in 1 h 30 min.
  const std::int64_t reinicia = kAgora + 2 * 86400 + 3 * 3600 + 4 * 60 + 5;
  // Windows of a whole week ending at `reinicia`, with an empty label, so the text is built from
  // the id.
  const auto j = [&](std::string id, double usado) {
    return Janela{std::move(id), "", usado, reinicia, 10080, Origem::oficial};
  };
  const Texto casos[] = {
      {"80", Provedor::codex, j("semanal", 81.2), "80", std::nullopt,
       "Codex \u00b7 semanal em 81% \u2014 reinicia em 2 d 3 h",
       "Codex \u00b7 weekly at 81% \u2014 resets in 2d 3h"},
      {"95", Provedor::claude, j("semanal:Opus", 95.5), "95", std::nullopt,
       "Claude \u00b7 semanal:Opus em 96% \u2014 reinicia em 2 d 3 h",
       "Claude \u00b7 weekly:Opus at 96% \u2014 resets in 2d 3h"},
      {"5h-95", Provedor::antigravity, j("5h", 95.4), "5h-95", std::nullopt,
       "Antigravity \u00b7 5h em 95% \u2014 reinicia em 2 d 3 h",
       "Antigravity \u00b7 5h at 95% \u2014 resets in 2d 3h"},
      {"ritmada with exhaustion", Provedor::codex, j("semanal", 85), "ritmada", kAgora + 5400,
       "Codex \u00b7 semanal ritmada 85% \u2014 acaba em 1 h 30 min, reinicia em 2 d 3 h",
       "Codex \u00b7 weekly pace 85% \u2014 runs out in 1h 30m, resets in 2d 3h"},
      {"ritmada without exhaustion", Provedor::codex, j("semanal", 85), "ritmada", std::nullopt,
       "Codex \u00b7 semanal ritmada 85% \u2014 reinicia em 2 d 3 h",
       "Codex \u00b7 weekly pace 85% \u2014 resets in 2d 3h"},
      {"exhaustion ignored outside ritmada", Provedor::codex, j("semanal", 85), "80", kAgora + 5400,
       "Codex \u00b7 semanal em 85% \u2014 reinicia em 2 d 3 h",
       "Codex \u00b7 weekly at 85% \u2014 resets in 2d 3h"},
      // Halves away from zero: 94.5 is 95, not 94.
      {"half rounds up", Provedor::codex, j("semanal", 94.5), "80", std::nullopt,
       "Codex \u00b7 semanal em 95% \u2014 reinicia em 2 d 3 h",
       "Codex \u00b7 weekly at 95% \u2014 resets in 2d 3h"},
      {"only the leading semanal is translated", Provedor::codex, j("semanalsemanal", 80), "80", std::nullopt,
       "Codex \u00b7 semanalsemanal em 80% \u2014 reinicia em 2 d 3 h",
       "Codex \u00b7 weeklysemanal at 80% \u2014 resets in 2d 3h"},
  };
  // Portuguese is checked in an inner scope so that its `ComIdioma` is gone before English is set.
  for (const auto& c : casos) {
    {
      const ComIdioma idioma(Idioma::pt);
      EXPECT_EQ(texto_aviso(c.provedor, c.janela, c.limite, reinicia, kAgora, c.acaba_em), c.pt) << c.nome;
    }
    const ComIdioma idioma(Idioma::en);
    EXPECT_EQ(texto_aviso(c.provedor, c.janela, c.limite, reinicia, kAgora, c.acaba_em), c.en) << c.nome;
  }
}

// `alertas` fills each alert's text with `texto_aviso` in the language current at the call.
TEST(TextoAviso, AlertsCarryTheTextOfTheCurrentLanguage) {
  // 85 % at pace 130 runs out in 15 / (85 / 395446) s = 19 h 23 min, before
  // the reset in 209354 s = 2 d 10 h.
  const Janela j = semanal(85, 395446);
  const ComIdioma idioma(Idioma::en);
  const auto avisos = alertas({leitura(Provedor::codex, {j})}, padrao(), {}, kAgora);
  ASSERT_EQ(avisos.size(), 2u);
  EXPECT_EQ(avisos[0].texto, "Codex \u00b7 weekly at 85% \u2014 resets in 2d 10h");
  EXPECT_EQ(avisos[1].texto, "Codex \u00b7 weekly pace 85% \u2014 runs out in 19h 23m, resets in 2d 10h");
}

}  // namespace
}  // namespace zn
