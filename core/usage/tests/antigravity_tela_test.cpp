/*
 * Checks `parse_antigravity`, which turns the quota screen text into weekly windows taken at a
 * given instant, or into an unknown-screen state when no group can be read, and `titulo_case`,
 * which builds the labels. A group is a fully uppercase title line followed directly by a line
 * starting with the weekly-quota marker; its first percentage is the share still available, so the
 * window's use is 100 minus it, and its last "Refreshes in" or "Quota available" line sets or
 * clears the reset instant. Known groups get fixed ids and labels, others a slug of the title and
 * a title-cased label.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apoio/telas.hpp"
#include "zn/usage/telas.hpp"

namespace zn {
namespace {

// A fixed instant, so the expected reset instants are `kAgora` plus the delays read from the
// screen.
constexpr std::int64_t kAgora = 1'765'000'000;
// The marker line that must follow a group's title; `grupo` inserts it.
constexpr std::string_view kMarca = "  Models within this group share one weekly quota";

// The quota screen as the probe hands it over.
const std::string kTela = R"(  Antigravity CLI · agy 1.4.2

  > /usage

  Quota

  CLAUDE AND GPT MODELS
  Models within this group share one weekly quota
    Claude Sonnet 4.5 (Thinking)   [████████████████░░░░]  80%
    GPT-OSS 120B (Medium)          [█████████████░░░░░░░]  65%
    Refreshes in 2d 3h 15m

  GEMINI MODELS
  Models within this group share one weekly quota
    Gemini 3 Pro (High)            [████████████████████]  100%
    Gemini 3 Flash                 [████████████████████]  100%
    Quota available

  Esc to close
)";

// A weekly window (10080 minutes) of official origin, as every window read from this screen is.
Janela semanal(std::string id, std::string rotulo, double usado, std::optional<std::int64_t> reinicia_em) {
  return {std::move(id), std::move(rotulo), usado, reinicia_em, 10080, Origem::oficial};
}

// Claude and GPT show 80 % available, so 20 % used, resetting in 2×86400 + 3×3600 + 15×60 = 184500
// s; Gemini shows 100 %, so 0 % used, and "Quota available" leaves it without a reset.
TEST(ParseAntigravity, FullQuotaScreen) {
  const std::vector<Janela> esperadas = {
      semanal("semanal:claude-gpt", "Claude e GPT (7 dias)", 20, kAgora + 184'500),
      semanal("semanal:gemini", "Gemini (7 dias)", 0, std::nullopt),
  };
  EXPECT_EQ(parse_antigravity(kTela, kAgora), ResultadoTela(esperadas));
}

// A group: its title, the marker line, then `linhas`.
std::string grupo(std::string_view titulo, std::initializer_list<std::string_view> linhas) {
  // The title is indented by two spaces as on the real screen, and the marker line follows it with
  // nothing in between.
  std::string texto = "  " + std::string(titulo) + "\n" + std::string(kMarca) + "\n";
  for (const auto l : linhas) {
    texto += l;
    texto += '\n';
  }
  return texto;
}

// Each case is one screen and its expected result; any screen where no group yields a window ends
// as the unknown-screen state.
TEST(ParseAntigravity, GroupsToWindows) {
  const ResultadoTela desconhecida = EstadoLeitura::telaDesconhecida();
  // The Gemini group always maps to the same id and label, whatever its title text, so only its
  // use and reset vary across cases.
  const auto gemini = [](double usado, std::optional<std::int64_t> reinicia_em = std::nullopt) {
    return semanal("semanal:gemini", "Gemini (7 dias)", usado, reinicia_em);
  };
  // A result holding exactly one window.
  const auto so = [](Janela j) { return ResultadoTela(std::vector<Janela>{std::move(j)}); };
  const std::string_view oitenta = "    Gemini 3 Pro   [████████░░]  80%";

  struct Caso {
    const char* nome;
    std::string texto;
    ResultadoTela esperado;
  };
  // Percentages are available shares, so 120 % gives −20 % used and 37.5 % gives 62.5 %. A delay
  // figure too large for its integer counts as 0 (1 h alone gives +3600 s), "Refreshes in" with no
  // figures resets at `kAgora`, and a delay that overflows the clock leaves the reset empty. Only
  // ASCII digits make a percentage, so the Arabic-Indic one is skipped for the 60 % line.
  const std::vector<Caso> casos = {
      {"other titles: slug and title case", grupo("GPT OSS MODELS", {oitenta, "    Refreshes in 5h"}),
       so(semanal("semanal:gpt-oss-models", "Gpt Oss Models (7 dias)", 20, kAgora + 18'000))},
      {"ampersand and runs of spaces in a title", grupo("CLAUDE  &  GPT", {oitenta}),
       so(semanal("semanal:claude-&-gpt", "Claude & Gpt (7 dias)", 20, std::nullopt))},
      {"title without the marker line below it is no group",
       "  GEMINI MODELS\n    Gemini 3 Pro   [████████░░]  80%\n", desconhecida},
      {"marker line not right below the title", "  GEMINI MODELS\n\n" + std::string(kMarca) + "\n  ] 80%\n",
       desconhecida},
      {"title with a digit is no group", grupo("GEMINI 3 MODELS", {oitenta}), desconhecida},
      {"title in mixed case is no group", grupo("Gemini Models", {oitenta}), desconhecida},
      {"title on the last line", "  GEMINI MODELS", desconhecida},
      {"only the first percentage counts", grupo("GEMINI MODELS", {oitenta, "    Flash  [█░░░░░░░░░]  10%"}),
       so(gemini(20))},
      {"the marker line's own percentage is not read",
       "  GEMINI MODELS\n  Models within this group [x] 50%\n" + std::string(oitenta) + "\n", so(gemini(20))},
      {"Quota available after a refresh line clears it",
       grupo("GEMINI MODELS", {oitenta, "    Refreshes in 5h", "    Quota available"}), so(gemini(20))},
      {"a refresh line after Quota available sets it",
       grupo("GEMINI MODELS", {oitenta, "    Quota available", "    Refreshes in 45m"}),
       so(gemini(20, kAgora + 2'700))},
      {"days and minutes without hours", grupo("GEMINI MODELS", {oitenta, "    Refreshes in 1d 2m"}),
       so(gemini(20, kAgora + 86'520))},
      {"no figures after Refreshes in", grupo("GEMINI MODELS", {oitenta, "    Refreshes in a moment"}),
       so(gemini(20, kAgora))},
      {"a figure too large to read counts as 0",
       grupo("GEMINI MODELS", {oitenta, "    Refreshes in 99999999999999999999d 1h"}),
       so(gemini(20, kAgora + 3'600))},
      {"a delay beyond the clock's range gives no reset",
       grupo("GEMINI MODELS", {oitenta, "    Refreshes in 9223372036854775807d"}), so(gemini(20))},
      {"more than 100 available", grupo("GEMINI MODELS", {"    Gemini 3 Pro   [██████████]  120%"}),
       so(gemini(-20))},
      {"decimal percentage", grupo("GEMINI MODELS", {"    Gemini 3 Pro   [██████████]  37.5%"}),
       so(gemini(62.5))},
      {"a disabled group gives no window", grupo("GEMINI MODELS", {oitenta, "    Disabled by your admin"}),
       desconhecida},
      {"a disabled group does not take the others with it",
       grupo("GEMINI MODELS", {oitenta}) + grupo("GPT OSS MODELS", {oitenta, "    Disabled"}),
       so(gemini(20))},
      {"a group without a percentage does not take the next group's",
       grupo("GPT OSS MODELS", {"    No models"}) + grupo("GEMINI MODELS", {oitenta}), so(gemini(20))},
      {"a refresh line of the next group belongs to it",
       grupo("GEMINI MODELS", {oitenta}) + grupo("GPT OSS MODELS", {"    Refreshes in 5h"}), so(gemini(20))},
      {"digits of another script are no percentage",
       grupo("GEMINI MODELS", {"    Pro   [████]  \u0668\u0660%", "    Flash   [████]  60%"}),
       so(gemini(40))},
      {"unusual white space",
       "\u00A0GEMINI MODELS\t\r\n  Models within this group\r\n    Pro  ]\u3000\t80%\r\n\u2003Refreshes in "
       "2h\r\n",
       so(gemini(20, kAgora + 7'200))},
      {"a sign-in screen is unknown, never not logged in",
       "  Sign in to Antigravity\n\n  Open https://example.invalid/device and enter the code\n",
       desconhecida},
      {"an empty screen", "", desconhecida},
  };
  // Each screen is parsed at the same `kAgora`.
  for (const auto& c : casos) {
    EXPECT_EQ(parse_antigravity(c.texto, kAgora), c.esperado) << c.nome;
  }
}

// Full Unicode case mapping: the first character takes its title case, which may be several
// characters (ß becomes "Ss", the ﬁ ligature "Fi") or a title-case digraph (ǅ), and the rest is
// lowered, even after a leading non-letter as in "1abc".
TEST(TituloCase, FullCaseMapping) {
  const std::pair<std::string_view, std::string_view> casos[] = {
      {"GPT", "Gpt"},
      {"gpt", "Gpt"},
      {"", ""},
      {"&", "&"},
      {"1ABC", "1abc"},
      {"ÉCOLE", "École"},
      {"ßen", "Ssen"},
      {"ﬁsh", "Fish"},
      {"ǆUNGLA", "ǅungla"},
      {"ΟΔΟΣ", "Οδος"},
      {"\xFF\x41\x42", "\uFFFDab"},  // invalid UTF-8 is replaced
  };
  for (const auto& [palavra, esperado] : casos)
    EXPECT_EQ(titulo_case(palavra), esperado) << palavra;
}

// Title casing must give the same result under any ICU default locale; `ComLocaleIcu` sets Turkish
// only for this scope.
TEST(TituloCase, IgnoresTheUsersLocale) {
  // Turkish maps "i" to a dotted "İ" and "I" to a dotless "ı".
  const teste::ComLocaleIcu turco("tr_TR");
  EXPECT_EQ(titulo_case("istanbul"), "Istanbul");
  EXPECT_EQ(titulo_case("LIMIT"), "Limit");
}

}  // namespace
}  // namespace zn
