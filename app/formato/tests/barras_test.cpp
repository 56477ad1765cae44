/*
 * Checks the single status-bar line that linha_de_barra builds from a list of readings, in each of
 * the five formats barra_de_texto names. Every case uses the fixed clock kAgora and the icon
 * icone_de picks at that clock. The cases cover escaping for each bar's markup, colour and class
 * following the band, an empty list and figures outside 0..100, invalid UTF-8 inside JSON, and how
 * destaque chooses the window shown. The fixture switches the core language to English for each
 * test, because the expected texts are English, and switches it back to Portuguese afterwards.
 */
#include "zn/formato/barras.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "zn/idioma.hpp"
#include "zn/usage/limites.hpp"

namespace zn::formato {
namespace {

// A fixed "now" keeps every "ago", "resets in" and pace figure in the expected texts
// deterministic.
constexpr std::int64_t kAgora = 1765000000;
// 7 × 24 × 3600 seconds.
constexpr std::int64_t kSemana = 604800;

// A weekly window half-way through its week: used 61 % gives a pace of 122.
Janela semanal(std::string id, std::string rotulo, double usado) {
  // The reset falls half a week after kAgora, so half of the week has elapsed and pace = used /
  // 0.5; for example, 61 % used gives 122. 10080 is 7·24·60, the week in minutes, as 300 is 5·60
  // for the five-hour window below.
  return Janela{std::move(id), std::move(rotulo), usado, kAgora + kSemana / 2, 10080, Origem::oficial};
}

// Claude on pace; Codex ahead of it in a group window whose label holds
// every character some bar's markup gives a meaning to, a line feed, an
// escape and a C1 control.
std::vector<Leitura> leitura_conhecida() {
  // Read 120 s before kAgora, which the tooltip shows as "read 2m ago". Its weekly 30 % gives a
  // pace of 60, below Codex's 122, so Codex is the one shown on the bar.
  Leitura claude{Provedor::claude,
                 {Janela{"5h", "Sessão (5 h)", 40, kAgora + 3600, 300, Origem::oficial},
                  semanal("semanal", "7 dias", 30)},
                 kAgora - 120,
                 EstadoLeitura::ok(),
                 false};
  // Read 3600 s before kAgora ("1h 0m ago"), with a timed-out state.
  Leitura codex{
      Provedor::codex,
      {semanal("semanal:x", "Opus & <Sonnet> #1 %{F#f00} \"q\" 'a'\nnew\x1b[31m\u0085 (7 dias)", 61)},
      kAgora - 3600,
      EstadoLeitura::tempoEsgotado(),
      true};
  return {claude, codex};
}

// The language set by definir is global and outlives a test, so TearDown restores Portuguese for
// whatever runs next.
class Barras : public ::testing::Test {
 protected:
  void SetUp() override { definir(Idioma::en); }
  void TearDown() override { definir(Idioma::pt); }

  // The icon and the line are both computed at kAgora, so the band behind the colour matches the
  // figure that is printed.
  static std::string linha(Barra b, const std::vector<Leitura>& l) {
    return linha_de_barra(b, l, icone_de(l, kAgora), kAgora);
  }
};

TEST_F(Barras, EachFormatOfAKnownReadingWithItsMarkupAndEscaping) {
  const auto l = leitura_conhecida();
  // The label's own line feed, escape and C1 control became spaces.
  const std::string rotulo = "Opus & <Sonnet> #1 %{F#f00} \"q\" 'a' new [31m  (7 days)";
  // The " (7 dias)" suffix is translated to "(7 days)", and the label otherwise passes through
  // unchanged.
  const std::string texto = "61% Codex \u00b7 " + rotulo;
  EXPECT_EQ(linha(Barra::plain, l), texto + "\n");
  // i3blocks reads three lines: full text, short text, then colour.
  EXPECT_EQ(linha(Barra::i3blocks, l), texto + "\n61%\n#e8605b\n");
  // '%' never starts a tag or an escaped percent sign: a zero-width space follows it.
  EXPECT_EQ(linha(Barra::polybar, l),
            "%{F#e8605b}61%\u200b Codex \u00b7 Opus & <Sonnet> #1 %\u200b{F#f00} \"q\" 'a' new [31m  "
            "(7 days)%{F-}\n");
  // tmux gets each '#' doubled so that "#1" and "#f00" cannot open a style or format.
  EXPECT_EQ(linha(Barra::tmux, l),
            "#[fg=#e8605b]61% Codex \u00b7 Opus & <Sonnet> ##1 %{F##f00} \"q\" 'a' new [31m  (7 days)"
            "#[default]\n");

  // The waybar format must be exactly one JSON object on one line, ending in a line feed.
  const std::string w = linha(Barra::waybar, l);
  ASSERT_EQ(w.back(), '\n');
  EXPECT_EQ(w.find('\n'), w.size() - 1) << "one line";
  // ordered_json keeps the keys in document order, so the test can check their order and not only
  // their presence.
  const auto doc = nlohmann::ordered_json::parse(w);
  std::vector<std::string> chaves;
  for (const auto& [k, v] : doc.items())
    chaves.push_back(k);
  EXPECT_EQ(chaves, (std::vector<std::string>{"text", "tooltip", "class", "percentage"}));
  // The waybar text is Pango markup, so &, <, > and both quote characters become entities. The
  // polybar tag text %{F#f00} stays literal.
  EXPECT_EQ(doc["text"],
            "<span color='#e8605b'>61% Codex \u00b7 Opus &amp; &lt;Sonnet&gt; #1 %{F#f00} &quot;q&quot; "
            "&apos;a&apos; new [31m  (7 days)</span>");
  EXPECT_EQ(doc["class"], "acima");
  EXPECT_EQ(doc["percentage"], 61);
  // The resets fall at half a week (302400 s = 3d 12h) and at 3600 s (1h 0m). The Codex run-out
  // figure is the 39 % left at 61 % per 3.5 days: 39/61 × 3.5 ≈ 2.24 days, which shows as 2d 5h.
  EXPECT_EQ(
      doc["tooltip"],
      "Claude \u00b7 read 2m ago\n"
      "  Session (5 h): 40% \u00b7 Good \u00b7 resets in 1h 0m\n"
      "  7 days: 30% \u00b7 Good \u00b7 resets in 3d 12h \u00b7 Weekly pace 60.0%\n"
      "Codex \u00b7 read 1h 0m ago \u00b7 outdated\n"
      "  Opus &amp; &lt;Sonnet&gt; #1 %{F#f00} &quot;q&quot; &apos;a&apos; new [31m  (7 days): 61% \u00b7 "
      "Over \u00b7 resets in 3d 12h \u00b7 Weekly pace 122.0% \u00b7 at this pace, runs out in 2d 5h");
}

// 50 % gives pace 100, 55 % gives pace 110, and 85 % gives pace 170.
TEST_F(Barras, BandAndColourFollowTheIcon) {
  struct Caso {
    double usado;
    const char* classe;
    const char* cor;
  };
  // Half-way through the week: 50 % is on pace (bom), 55 % a pace of 110
  // (atencao), 85 % is over 80 % used (acima).
  for (const Caso& c :
       {Caso{50, "bom", "#6bb88d"}, Caso{55, "atencao", "#f6b33b"}, Caso{85, "acima", "#e8605b"}}) {
    const std::vector<Leitura> l{
        {Provedor::claude, {semanal("semanal", "7 dias", c.usado)}, kAgora, EstadoLeitura::ok(), false}};
    const auto doc = nlohmann::json::parse(linha(Barra::waybar, l));
    EXPECT_EQ(doc["class"], c.classe) << c.usado;
    // rfind(prefix, 0) == 0 is a starts-with test.
    EXPECT_EQ(doc["text"].get<std::string>().rfind(std::string("<span color='") + c.cor + "'>", 0), 0u)
        << c.usado;
    // The text after the last '#' in the i3blocks output is the colour line.
    EXPECT_EQ(linha(Barra::i3blocks, l).substr(linha(Barra::i3blocks, l).rfind('#')),
              std::string(c.cor) + "\n");
  }
}

// The empty list gives an em dash in the good-band colour, percentage 0 and an explanatory
// tooltip.
TEST_F(Barras, NothingToShowAndFiguresOutOfRange) {
  const auto vazio = nlohmann::json::parse(linha(Barra::waybar, {}));
  EXPECT_EQ(vazio["text"], "<span color='#6bb88d'>\u2014</span>");
  EXPECT_EQ(vazio["tooltip"], "No readings yet.");
  EXPECT_EQ(vazio["percentage"], 0);
  EXPECT_EQ(linha(Barra::tmux, {}), "#[fg=#6bb88d]\u2014#[default]\n");

  // Only a session window: nothing weekly to show, but the tooltip has it.
  const std::vector<Leitura> sessao{{Provedor::codex,
                                     {Janela{"5h", "Sessão (5 h)", 99, kAgora + 60, 300, Origem::oficial}},
                                     kAgora,
                                     EstadoLeitura::ok(),
                                     false}};
  // The bar shows only weekly windows, so a session-only reading still gives the dash.
  EXPECT_EQ(linha(Barra::plain, sessao), "\u2014\n");
  EXPECT_NE(nlohmann::json::parse(linha(Barra::waybar, sessao))["tooltip"].get<std::string>().find("99%"),
            std::string::npos);

  // Over 100 % used shows as read; waybar's percentage stays within 0..100.
  const std::vector<Leitura> acima{
      {Provedor::claude, {semanal("semanal", "7 dias", 150.4)}, kAgora, EstadoLeitura::ok(), false}};
  // The figure is truncated and not clamped: 150.4 shows as "150%".
  EXPECT_EQ(linha(Barra::plain, acima), "150% Claude \u00b7 7 days\n");
  // Only waybar's numeric percentage field is clamped, here to 100.
  EXPECT_EQ(nlohmann::json::parse(linha(Barra::waybar, acima))["percentage"], 100);
}

// Each of the two bytes that are not valid UTF-8 becomes U+FFFD, so the JSON still parses.
TEST_F(Barras, InvalidUtf8InALabelStillGivesValidJson) {
  const std::vector<Leitura> l{{Provedor::codex,
                                {semanal("semanal:x", "grupo \xff\xfe (7 dias)", 10)},
                                kAgora,
                                EstadoLeitura::ok(),
                                false}};
  const auto doc = nlohmann::json::parse(linha(Barra::waybar, l));
  EXPECT_NE(doc["text"].get<std::string>().find("grupo \ufffd\ufffd (7 days)"), std::string::npos) << doc;
}

// The first reading holds the worse window, pace 110 against 100, and is picked even though it
// comes first.
TEST_F(Barras, DestaqueIsTheWorstWeeklyWindowOfAllReadings) {
  const auto no_ritmo = semanal("semanal", "7 dias", 50);         // pace 100
  const auto adiantada = semanal("semanal:g", "g (7 dias)", 55);  // pace 110
  const std::vector<Leitura> l{{Provedor::claude, {adiantada}, kAgora, EstadoLeitura::ok(), false},
                               {Provedor::codex, {no_ritmo}, kAgora, EstadoLeitura::ok(), false}};
  auto d = destaque(l, kAgora);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->provedor, Provedor::claude);
  EXPECT_EQ(d->janela, adiantada);
  // Equal windows: the later reading's.
  const std::vector<Leitura> iguais{{Provedor::claude, {no_ritmo}, kAgora, EstadoLeitura::ok(), false},
                                    {Provedor::antigravity, {no_ritmo}, kAgora, EstadoLeitura::ok(), false}};
  // On a tie, the later reading in the list wins.
  d = destaque(iguais, kAgora);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->provedor, Provedor::antigravity);
  // An empty list has no highlighted window.
  EXPECT_FALSE(destaque({}, kAgora));
}

// Matching is exact and case-sensitive, and the empty name gives no format.
TEST(BarraDeTexto, NamesOfTheFormats) {
  EXPECT_EQ(barra_de_texto("waybar"), Barra::waybar);
  EXPECT_EQ(barra_de_texto("i3blocks"), Barra::i3blocks);
  EXPECT_EQ(barra_de_texto("polybar"), Barra::polybar);
  EXPECT_EQ(barra_de_texto("tmux"), Barra::tmux);
  EXPECT_EQ(barra_de_texto("plain"), Barra::plain);
  EXPECT_FALSE(barra_de_texto("Waybar"));
  EXPECT_FALSE(barra_de_texto(""));
}

}  // namespace
}  // namespace zn::formato
