/*
 * Checks how the Claude tool's usage screen is read. parse_claude turns screen text into windows
 * or into a reading state. Windows are a 300-minute session with id 5h, a 10080-minute week with
 * id semanal, and per-model weeks whose id is semanal: plus the lowercased name and whose label is
 * the name plus (7 dias). Not logged in gives a state, and so does a screen yielding no window,
 * which then carries the tool's version when one is shown. reinicio_claude turns one Resets line
 * into epoch seconds, given now and a fallback zone. mes_abrev_para_numero maps the month.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "apoio/telas.hpp"
#include "zn/usage/telas.hpp"

namespace zn {
namespace {

using teste::utc;

// Lisbon is on UTC in winter and UTC+1 in summer. In 2024 its clocks went
// from 01:00 to 02:00 on 31 March and from 02:00 back to 01:00 on 27 October.
constexpr std::int64_t kAgora = utc(2024, 12, 20, 10);

// The usage screen as the probe hands it over: the tool's start screen, the
// command typed, and the usage panel below it.
const std::string kTela = R"( ✻ Welcome to Claude Code!

   /help for help, /status for your current setup

   cwd: /home/ana/.local/share/com.varnel.medidor/sonda

> /usage
────────────────────────────────────────────────────────────────────────────────
  Settings:  Status   Config   Usage   (tab to cycle)

  Current session
  ██████▌                                            13% used
  Resets 3pm (Europe/Lisbon)

  Current week (all models)
  ███████████████████▌                               39.5% used
  Resets Jan 3 at 9am (Europe/Lisbon)

  Current week (Sonnet only)
  █▌                                                 3% used
  Resets Jan 3 at 9:30am (Europe/Lisbon)

  Esc to exit)";

// The expected session window; only the percentage and the reset change between cases.
Janela sessao(double usado, std::optional<std::int64_t> reinicia_em) {
  return {"5h", "Sessão (5 h)", usado, reinicia_em, 300, Origem::oficial};
}

// The expected all-models weekly window.
Janela semana(double usado, std::optional<std::int64_t> reinicia_em) {
  return {"semanal", "7 dias", usado, reinicia_em, 10080, Origem::oficial};
}

// At 10:00 UTC in winter, Lisbon's 3pm is 15:00 UTC the same day. The weekly resets name a January
// day read in December, more than 180 days past within this year, so they land in the next year.
// The start screen, the command line and the Esc line yield nothing.
TEST(ParseClaude, FullUsageScreen) {
  const std::vector<Janela> esperadas = {
      sessao(13, utc(2024, 12, 20, 15)),
      semana(39.5, utc(2025, 1, 3, 9)),
      {"semanal:sonnet only", "Sonnet only (7 dias)", 3, utc(2025, 1, 3, 9, 30), 10080, Origem::oficial},
  };
  // Every zone on this screen is known, so the UTC fallback goes unused.
  EXPECT_EQ(parse_claude(kTela, kAgora, "UTC"), ResultadoTela(esperadas));
}

// A screen made of the given lines.
std::string tela(std::initializer_list<std::string_view> linhas) {
  // Every line gets a newline, so a case that needs a header on the very last line uses a bare
  // string instead.
  std::string texto;
  for (const auto l : linhas) {
    texto += l;
    texto += '\n';
  }
  return texto;
}

TEST(ParseClaude, ScreensToWindowsOrState) {
  const auto desconhecida = [](std::optional<std::string> v = std::nullopt) {
    return ResultadoTela(EstadoLeitura::telaDesconhecida(std::move(v)));
  };
  const auto janelas = [](std::vector<Janela> js) { return ResultadoTela(std::move(js)); };
  const ResultadoTela nao_logado = EstadoLeitura::naoLogado();
  const std::string_view sessao_ok = "Current session\n  12% used\n  Resets 3pm (UTC)";
  // 3pm UTC on kAgora's day, the reset that sessao_ok yields.
  const std::int64_t as_15h = utc(2024, 12, 20, 15);

  struct Caso {
    const char* nome;
    std::string texto;
    ResultadoTela esperado;
  };
  // A header is a whole trimmed line, Current session or Current week (...). Its block ends at the
  // next header, at a Resets line met before the percentage, or five lines below it. Only the
  // block's first percentage counts, unclamped, and the Resets line is sought within the same
  // reach. Not logged in wins over figures, and a login prompt also gives naoLogado. Loading or
  // Refreshing voids any figures. A screen with no window is unknown, with a version from a Claude
  // Code line whether or not it has the v.
  const std::vector<Caso> casos = {
      {"a session block alone", tela({sessao_ok}), janelas({sessao(12, as_15h)})},
      {"figures on a screen that also says Not logged in", kTela + "\n  Not logged in", nao_logado},
      {"login prompt",
       tela({" Claude Code v2.1.4", "", " Select login method:", " ❯ 1. Account with subscription",
             "   2. API key", "", " Run /login to sign in later"}),
       nao_logado},
      {"unknown screen with a version", tela({" Claude Code v2.1.4", "", " Something went wrong."}),
       desconhecida("2.1.4")},
      {"version without the v", tela({"Claude Code 1.0.88 (native)", "Update available"}),
       desconhecida("1.0.88")},
      {"unknown screen without a version", tela({"bash: claude: command crashed"}), desconhecida()},
      {"empty screen", "", desconhecida()},
      {"weekly blocks but no session block: an account without a session window",
       tela({"Claude Code v2.1.4", "Current week (all models)", "  40% used", "  Resets Jan 3 at 9am (UTC)"}),
       janelas({semana(40, utc(2025, 1, 3, 9))})},
      {"weekly blocks but no session block, still loading",
       tela({"Current week (all models)", "  40% used", "  Loading usage…"}), desconhecida()},
      {"an idle session has no Resets line and does not take the week's",
       tela({"Current session", "  0% used", "", "Current week (all models)", "  5% used",
             "  Resets Jan 3, 9am (UTC)"}),
       janelas({sessao(0, std::nullopt), semana(5, utc(2025, 1, 3, 9))})},
      {"a block ends at the next header even before its percentage",
       tela({"Current session", "Current week (all models)", "  5% used", "  Resets Jan 3, 9am (UTC)"}),
       janelas({semana(5, utc(2025, 1, 3, 9))})},
      {"still loading, with figures of an earlier reading",
       tela({"Claude Code v2.1.4", sessao_ok, "  Loading usage…"}), desconhecida("2.1.4")},
      {"still refreshing", tela({sessao_ok, "  Refreshing…"}), desconhecida()},
      {"session block without a percentage",
       tela({"Current session", "  ██", "  Resets 3pm (UTC)", "  12% used"}), desconhecida()},
      {"a Resets line before the percentage ends the block",
       tela({sessao_ok, "Current week (all models)", "  Resets Jan 3 at 9am (UTC)", "  40% used"}),
       janelas({sessao(12, as_15h)})},
      {"no Resets line: no reset instant", tela({"Current session", "  12% used", "", "", "", ""}),
       janelas({sessao(12, std::nullopt)})},
      {"percentage on the fifth line below the header",
       tela({"Current session", "", "", "", "", "  7% used", "  Resets 3pm (UTC)"}),
       janelas({sessao(7, std::nullopt)})},
      {"percentage on the sixth line is out of the block",
       tela({"Current session", "", "", "", "", "", "  7% used"}), desconhecida()},
      {"header on the last line", "Current session", desconhecida()},
      {"only the first percentage of a block counts",
       tela({"Current session", "  12% used", "  99% used", "  Resets 3pm (UTC)"}),
       janelas({sessao(12, as_15h)})},
      {"percentage on a header line is not read",
       tela({sessao_ok, "Current week (50% used)", "  Resets Jan 3 at 9am (UTC)"}),
       janelas({sessao(12, as_15h)})},
      {"an unreadable reset keeps the window",
       tela({sessao_ok, "Current week (all models)", "  40% used", "  Resets Feb 30 at 1am (UTC)"}),
       janelas({sessao(12, as_15h), semana(40, std::nullopt)})},
      {"percentage above 100 is not clamped", tela({"Current session", "  104.5% used"}),
       janelas({sessao(104.5, std::nullopt)})},
      {"header that only starts like one", tela({"Current session (beta)", "  12% used"}), desconhecida()},
      {"windows follow the headers' order",
       tela({"Current week (Opus)", "  1% used", "  Resets Jan 3 at 9am (UTC)", sessao_ok}),
       janelas({{"semanal:opus", "Opus (7 dias)", 1, utc(2025, 1, 3, 9), 10080, Origem::oficial},
                sessao(12, as_15h)})},
  };
  for (const auto& c : casos) {
    // The case name is printed with any mismatch.
    EXPECT_EQ(parse_claude(c.texto, kAgora, "UTC"), c.esperado) << c.nome;
  }
}

TEST(ParseClaude, UnusualWhiteSpaceAndNonAsciiText) {
  // No-break and ideographic spaces, tabs and carriage returns around the
  // lines; a model name outside ASCII; digits of another script, which say
  // nothing; a byte that is not UTF-8 at all.
  const std::string texto =
      "\u00A0\u00A0Current session\t\r\n"
      "  \xFF\xFE garbage\r\n"
      "  \u0661\u0662% used\r\n"
      "  12% used\r\n"
      "\u3000Resets 3pm (UTC)\r\n"
      "\tCurrent week (ÉCLAIR Ω)\u2003\r\n"
      "  5% used\r\n";
  // Trimming removes no-break, ideographic and em spaces, tabs and carriage returns. The non-UTF-8
  // line and the digits of another script give no percentage, so 12 is the session's first. The
  // model name is lowercased beyond ASCII for the id while the label keeps its case, and the week
  // has no Resets line, hence no instant.
  const std::vector<Janela> esperadas = {
      sessao(12, utc(2024, 12, 20, 15)),
      {"semanal:éclair ω", "ÉCLAIR Ω (7 dias)", 5, std::nullopt, 10080, Origem::oficial},
  };
  EXPECT_EQ(parse_claude(texto, kAgora, "UTC"), ResultadoTela(esperadas));
}

TEST(ParseClaude, ModelIdsIgnoreTheUsersLocale) {
  // Under a Turkish locale "I" lowers to a dotless "ı".
  const teste::ComLocaleIcu turco("tr_TR");
  const std::string texto = "Current session\n 1% used\nCurrent week (IDE Lite)\n 2% used\n";
  const auto r = parse_claude(texto, kAgora, "UTC");
  ASSERT_TRUE(std::holds_alternative<std::vector<Janela>>(r));
  const auto& janelas = std::get<std::vector<Janela>>(r);
  // Checked with ASSERT so that janelas[1] is never read out of range.
  ASSERT_EQ(janelas.size(), 2u);
  EXPECT_EQ(janelas[1].id, "semanal:ide lite");
  EXPECT_EQ(janelas[1].rotulo, "IDE Lite (7 dias)");
}

// For example, at 16:00 UTC on the day before Lisbon's spring change, 3pm has passed; 15:00 local
// that day is 15:00 UTC, and 86400 s later gives 15:00 UTC, which Lisbon then shows as 4pm. At
// 23:30 UTC Tokyo, nine hours ahead, is already at 08:30 of its next day, so its 8am has passed
// and the reset is 23:00 UTC a day later. New York's 11:30pm, five hours behind, is 04:30 UTC the
// next day.
TEST(ReinicioClaude, ResetLinesToInstants) {
  struct Caso {
    const char* nome;
    std::string_view linha;
    std::int64_t agora;
    std::string_view zona;  // the fallback
    std::optional<std::int64_t> esperado;
  };
  // Nows at the two ends of the int64 range lie outside any calendar, so no instant is expected.
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // Used to land exactly on the 180-day limit and one second past it.
  const std::int64_t janeiro3 = utc(2024, 1, 3, 9);
  // A time alone means the first such wall-clock time strictly after now, on the zone's own date,
  // or else 86400 s later. A local time skipped or repeated by a clock change gives none. A date
  // without a year is taken in this year unless more than 180 days, 15,552,000 s, have passed, and
  // then in the next; a written year is kept. An unknown zone falls back to zona, names must match
  // exactly, and an unknown fallback gives none.
  const Caso casos[] = {
      // A time alone: the next such time after now.
      {"later today", "Resets 3pm (Europe/Lisbon)", kAgora, "UTC", utc(2024, 12, 20, 15)},
      {"one second before", "Resets 3pm (UTC)", utc(2024, 12, 20, 15) - 1, "UTC", utc(2024, 12, 20, 15)},
      {"exactly now rolls a day", "Resets 3pm (UTC)", utc(2024, 12, 20, 15), "UTC", utc(2024, 12, 21, 15)},
      {"already past rolls a day", "Resets 9am (UTC)", kAgora, "UTC", utc(2024, 12, 21, 9)},
      {"summer time", "Resets 3pm (Europe/Lisbon)", utc(2024, 7, 1, 10), "UTC", utc(2024, 7, 1, 14)},
      {"the roll is 86400 s, not the same wall-clock time across a change of offset",
       "Resets 3pm (Europe/Lisbon)", utc(2024, 3, 30, 16), "UTC", utc(2024, 3, 31, 15)},
      {"today is the zone's date, not UTC's", "Resets 8am (Asia/Tokyo)", utc(2024, 7, 1, 23, 30), "UTC",
       utc(2024, 7, 2, 23)},
      {"skipped by the spring change", "Resets 1:30am (Europe/Lisbon)", utc(2024, 3, 31, 0, 10), "UTC",
       std::nullopt},
      {"repeated by the autumn change", "Resets 1:30am (Europe/Lisbon)", utc(2024, 10, 27, 0, 10), "UTC",
       std::nullopt},
      {"twelve am is midnight", "Resets 12am (UTC)", kAgora, "UTC", utc(2024, 12, 21, 0)},
      {"twelve pm is noon", "Resets 12:30pm (UTC)", kAgora, "UTC", utc(2024, 12, 20, 12, 30)},
      {"minutes above 59", "Resets 3:60pm (UTC)", kAgora, "UTC", std::nullopt},
      // With a date: this year, or the next when more than 180 days past.
      {"date across the spring change", "Resets Apr 2 at 9am (Europe/Lisbon)", utc(2024, 3, 28, 12), "UTC",
       utc(2024, 4, 2, 8)},
      {"date in the spring gap", "Resets Mar 31 at 1:30am (Europe/Lisbon)", utc(2024, 3, 25), "UTC",
       std::nullopt},
      {"first time after the spring gap", "Resets Mar 31 at 2am (Europe/Lisbon)", utc(2024, 3, 25), "UTC",
       utc(2024, 3, 31, 1)},
      {"date in the autumn overlap", "Resets Oct 27 at 1:30am (Europe/Lisbon)", utc(2024, 10, 21), "UTC",
       std::nullopt},
      {"early January read in late December", "Resets Jan 3 at 9am (UTC)", utc(2024, 12, 20), "UTC",
       utc(2025, 1, 3, 9)},
      {"early January read on 2 January", "Resets Jan 3 at 9am (UTC)", utc(2025, 1, 2), "UTC",
       utc(2025, 1, 3, 9)},
      {"exactly 180 days past stays", "Resets Jan 3 at 9am (UTC)", janeiro3 + 15'552'000, "UTC", janeiro3},
      {"one second more rolls the year", "Resets Jan 3 at 9am (UTC)", janeiro3 + 15'552'001, "UTC",
       utc(2025, 1, 3, 9)},
      {"leap day", "Resets Feb 29 at 1am (UTC)", utc(2024, 2, 20), "UTC", utc(2024, 2, 29, 1)},
      {"leap day in a common year", "Resets Feb 29 at 1am (UTC)", utc(2025, 2, 20), "UTC", std::nullopt},
      {"no such date", "Resets Feb 30 at 1am (UTC)", utc(2024, 2, 20), "UTC", std::nullopt},
      {"month in capitals", "Resets JAN 3 at 9am (UTC)", utc(2024, 12, 20), "UTC", utc(2025, 1, 3, 9)},
      {"unknown month", "Resets Foo 3 at 9am (UTC)", utc(2024, 12, 20), "UTC", std::nullopt},
      {"date with minutes above 59", "Resets Jan 3 at 9:75am (UTC)", utc(2024, 12, 20), "UTC", std::nullopt},
      // The date as the tool draws it now: a comma instead of "at", and the
      // year when it is not the current one, taken as written.
      {"comma form", "Resets Dec 15, 7:53am (UTC)", utc(2026, 12, 13, 4, 25), "UTC",
       utc(2026, 12, 15, 7, 53)},
      {"comma form in another zone", "Resets Dec 15, 7:53am (America/New_York)", utc(2026, 12, 13, 4, 25),
       "UTC", utc(2026, 12, 15, 12, 53)},
      {"comma form rolls the year like the at form", "Resets Jan 3, 9am (UTC)", utc(2024, 12, 20), "UTC",
       utc(2025, 1, 3, 9)},
      {"comma form in the spring gap", "Resets Mar 31, 1:30am (Europe/Lisbon)", utc(2024, 3, 25), "UTC",
       std::nullopt},
      {"with the year", "Resets Jan 22, 2027, 4:25am (UTC)", utc(2026, 12, 13, 4, 25), "UTC",
       utc(2027, 1, 22, 4, 25)},
      {"a year written is not rolled", "Resets Jan 3, 2024, 9am (UTC)", utc(2024, 12, 20), "UTC",
       utc(2024, 1, 3, 9)},
      {"a year written far ahead is kept", "Resets Jan 3, 2031, 9am (UTC)", utc(2024, 12, 20), "UTC",
       utc(2031, 1, 3, 9)},
      {"the zone's new year is UTC's next day", "Resets Dec 31, 2026, 11:30pm (America/New_York)",
       utc(2026, 12, 20), "UTC", utc(2027, 1, 1, 4, 30)},
      {"the zone's new year is UTC's day before", "Resets Jan 1, 2027, 8am (Asia/Tokyo)", utc(2026, 12, 20),
       "UTC", utc(2026, 12, 31, 23)},
      {"leap day of the year written", "Resets Feb 29, 2028, 1am (UTC)", utc(2027, 12, 20), "UTC",
       utc(2028, 2, 29, 1)},
      {"leap day of a common year written", "Resets Feb 29, 2027, 1am (UTC)", utc(2026, 12, 20), "UTC",
       std::nullopt},
      {"year in digits of another script", "Resets Jan 3, \u0662\u0660\u0662\u0667, 9am (UTC)",
       utc(2026, 12, 20), "UTC", std::nullopt},
      {"a year with the at form", "Resets Jan 3, 2027 at 9am (UTC)", utc(2026, 12, 20), "UTC",
       utc(2027, 1, 3, 9)},
      {"neither at nor a comma", "Resets Jan 3 9am (UTC)", utc(2026, 12, 20), "UTC", std::nullopt},
      // The zone.
      {"unknown zone counts as the fallback UTC", "Resets 3pm (Mars/Olympus)", utc(2024, 7, 1, 10), "UTC",
       utc(2024, 7, 1, 15)},
      {"unknown zone with another fallback", "Resets 3pm (Mars/Olympus)", utc(2024, 7, 1, 10),
       "Europe/Lisbon", utc(2024, 7, 1, 14)},
      {"zone names are exact", "Resets 3pm (europe/lisbon)", utc(2024, 7, 1, 10), "UTC", utc(2024, 7, 1, 15)},
      {"a path is not a zone name", "Resets 3pm (../../../etc/passwd)", utc(2024, 7, 1, 10), "UTC",
       utc(2024, 7, 1, 15)},
      {"no known zone at all", "Resets 3pm (Mars/Olympus)", kAgora, "Mars/Olympus", std::nullopt},
      // Lines that say nothing usable.
      {"text around the reset", "  ⎿ Resets 3pm (UTC) · in 5 h", kAgora, "UTC", utc(2024, 12, 20, 15)},
      {"no zone", "Resets 3pm", kAgora, "UTC", std::nullopt},
      {"no time", "Resets soon (UTC)", kAgora, "UTC", std::nullopt},
      {"digits of another script", "Resets \u0663pm (UTC)", kAgora, "UTC", std::nullopt},
      {"now beyond the calendar", "Resets 3pm (UTC)", kMax, "UTC", std::nullopt},
      {"now before the calendar", "Resets Jan 3 at 9am (UTC)", kMin, "UTC", std::nullopt},
  };
  for (const auto& c : casos) {
    // Each case prints its name on failure.
    EXPECT_EQ(reinicio_claude(c.linha, c.agora, c.zona), c.esperado) << c.nome;
  }
}

// Screens drawn by the real tool (2.1.328) from a stand-in of its
// provider's answers, each in the time zone its name ends with; all drawn
// on 2026-12-13 between 04:23 and 04:26 UTC.
std::string tela_real(const std::string& nome) {
  // Files are read from the ZN_TELAS_REAIS folder. A missing file fails the check and yields empty
  // text, and binary mode keeps every byte, carriage returns included.
  std::ifstream arquivo(std::string(ZN_TELAS_REAIS) + "/claude-2.1.328-usage-" + nome + ".txt",
                        std::ios::binary);
  EXPECT_TRUE(arquivo) << nome;
  std::ostringstream texto;
  texto << arquivo.rdbuf();
  return texto.str();
}

TEST(ParseClaude, ScreensOfTheRealTool) {
  // agora lies within the minutes the screens were drawn. Identical expectations for screens drawn
  // in different zones show that each zone name converts to the same instants.
  const std::int64_t agora = utc(2026, 12, 13, 4, 25);
  const auto sonnet = [](double usado, std::int64_t reinicia_em) {
    return Janela{"semanal:sonnet only", "Sonnet only (7 dias)", usado, reinicia_em, 10080, Origem::oficial};
  };
  // Session 12.5 % (drawn rounded down), week 40.4 %.
  const std::vector<Janela> minutos = {sessao(12, utc(2026, 12, 13, 6, 40)),
                                       semana(40, utc(2026, 12, 15, 7, 53))};
  // The session nearly spent, the week just reset, Sonnet spent.
  const std::vector<Janela> hoje = {sessao(99, utc(2026, 12, 13, 5, 8)), semana(0, utc(2026, 12, 13, 9, 23)),
                                    sonnet(100, utc(2026, 12, 20, 3, 23))};
  const struct {
    const char* nome;
    std::vector<Janela> esperadas;
  } casos[] = {
      {"minutes-UTC", minutos},
      {"minutes-Europe_Lisbon", minutos},
      {"today-UTC", hoje},
      {"today-America_New_York", hoje},
      {"idle-UTC", {sessao(0, std::nullopt), semana(5, utc(2026, 12, 15, 4, 25))}},
      {"nofive-UTC", {semana(5, utc(2026, 12, 15, 4, 25))}},
      {"far-UTC", {sessao(30, utc(2026, 12, 13, 9, 24)), semana(70, utc(2027, 1, 22, 4, 25))}},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(parse_claude(tela_real(c.nome), agora, "UTC"), ResultadoTela(c.esperadas)) << c.nome;
  }
}

TEST(MesAbrev, EnglishAbbreviationsInAnyAsciiCase) {
  const char* const meses[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (unsigned m = 0; m < 12; ++m)
    EXPECT_EQ(mes_abrev_para_numero(meses[m]), m + 1) << meses[m];
  EXPECT_EQ(mes_abrev_para_numero("jAN"), 1u);
  EXPECT_EQ(mes_abrev_para_numero("DEC"), 12u);
  // Only exactly three ASCII letters, in any case, map to 1 to 12. Longer, shorter, padded or
  // spaced text gives nullopt, and so do accented or dotless letters, so case folding stays within
  // ASCII.
  for (const std::string_view nao : {"Sept", "Ja", "", "Jan ", "Mär", "Maı", "Fév", "J n"}) {
    EXPECT_EQ(mes_abrev_para_numero(nao), std::nullopt) << nao;
  }
}

}  // namespace
}  // namespace zn
