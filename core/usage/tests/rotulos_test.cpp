// Durations, labels and phrases in both languages.
#include <gtest/gtest.h>

#include <limits>

#include "apoio/com_idioma.hpp"
#include "zn/usage/limites.hpp"

namespace zn {
namespace {

using teste::ComIdioma;

// A text in Portuguese and in English.
struct Textos {
  // The expected output under Idioma::pt and under Idioma::en.
  std::string pt, en;
};

// Runs f twice, first under Portuguese and then under English; the inner block destroys the pt
// ComIdioma before the en one is built, so the two never overlap.
template <class F>
void em_cada_idioma(const Textos& esperado, F&& f, const std::string& caso) {
  {
    const ComIdioma idioma(Idioma::pt);
    EXPECT_EQ(f(), esperado.pt) << caso;
  }
  const ComIdioma idioma(Idioma::en);
  EXPECT_EQ(f(), esperado.en) << caso;
}

TEST(FormatarDuracao, TwoUnitsFromTheFirstThatCounts) {
  // Below 60 s, negatives and the int64 minimum all give 0 minutes. Otherwise two units from the
  // largest that is non-zero, remainder dropped: 3725 = 1 h + 125 s, so 2 min; 200000 = 2 d
  // (172800) + 27200 s, so 7 h. The int64 maximum is 106751991167300 d with 55807 s left, so 15 h.
  const std::pair<std::int64_t, Textos> casos[] = {
      {0, {"0 min", "0m"}},
      {59, {"0 min", "0m"}},
      {-5, {"0 min", "0m"}},
      {std::numeric_limits<std::int64_t>::min(), {"0 min", "0m"}},
      {60, {"1 min", "1m"}},
      {3599, {"59 min", "59m"}},
      {3600, {"1 h 0 min", "1h 0m"}},
      {3725, {"1 h 2 min", "1h 2m"}},
      {86399, {"23 h 59 min", "23h 59m"}},
      {86400, {"1 d 0 h", "1d 0h"}},
      {90000, {"1 d 1 h", "1d 1h"}},
      {200000, {"2 d 7 h", "2d 7h"}},
      {std::numeric_limits<std::int64_t>::max(), {"106751991167300 d 15 h", "106751991167300d 15h"}},
  };
  for (const auto& [s, textos] : casos) {
    // The init-capture copies s because a structured binding cannot be captured directly before
    // C++20.
    em_cada_idioma(
        textos, [s = s] { return formatar_duracao(s); }, std::to_string(s));
  }
}

TEST(AcabaEmTexto, PhraseWithoutItsLeadingSeparator) {
  em_cada_idioma(
      {"nesse ritmo, acaba em 1 h 2 min", "at this pace, runs out in 1h 2m"},
      [] { return acaba_em_texto(3725); }, "3725");
  // A negative time left reads as 0 minutes, not as a negative duration.
  em_cada_idioma(
      {"nesse ritmo, acaba em 0 min", "at this pace, runs out in 0m"}, [] { return acaba_em_texto(-100); },
      "-100");
}

TEST(RotuloDaJanela, TranslatesKnownIdsAndGroupNames) {
  // Builds a window at 10 % used, with no reset time, 10080 minutes (7 days) long and of official
  // origin; only id and label vary between cases.
  const auto j = [](std::string id, std::string rotulo) {
    return Janela{std::move(id), std::move(rotulo), 10, std::nullopt, 10080, Origem::oficial};
  };
  // Id "semanal" ignores its label; a "semanal:" id keeps its label but swaps in the language's
  // suffix, translating only exact group names; any other id, such as "mensal" or "semanalx",
  // keeps its label unchanged in both languages.
  const std::pair<Janela, Textos> casos[] = {
      {j("5h", "Sessão (5 h)"), {"Sessão (5 h)", "Session (5 h)"}},
      {j("semanal", "qualquer"), {"7 dias", "7 days"}},
      {j("semanal:claude-e-gpt", "Claude e GPT (7 dias)"),
       {"Claude e GPT (7 dias)", "Claude and GPT (7 days)"}},
      {j("semanal:opus", "Opus (7 dias)"), {"Opus (7 dias)", "Opus (7 days)"}},
      // Every trailing suffix goes before the label's own is added once.
      {j("semanal:opus", "Opus (7 days) (7 dias)"), {"Opus (7 dias)", "Opus (7 days)"}},
      {j("semanal:opus", "Opus (7 dias) (7 dias)"), {"Opus (7 dias)", "Opus (7 days)"}},
      // Only an exact group name is translated.
      {j("semanal:x", "Claude e GPT 2 (7 dias)"), {"Claude e GPT 2 (7 dias)", "Claude e GPT 2 (7 days)"}},
      {j("semanal:", "Sonnet"), {"Sonnet (7 dias)", "Sonnet (7 days)"}},
      {j("mensal", "Mês (30 dias)"), {"Mês (30 dias)", "Mês (30 dias)"}},
      {j("semanalx", "Outro"), {"Outro", "Outro"}},
  };
  for (const auto& [janela, textos] : casos) {
    em_cada_idioma(
        textos, [&janela = janela] { return rotulo_da_janela(janela); }, janela.rotulo);
  }
}

TEST(RitmadaSemanal, OneDecimalWithTheLanguagesSeparator) {
  // One decimal, rounded, so 99.96 shows as 100.0; Portuguese uses a comma as the decimal
  // separator.
  const std::pair<double, Textos> casos[] = {
      {112.34, {"Ritmada semanal 112,3%", "Weekly pace 112.3%"}},
      {99.96, {"Ritmada semanal 100,0%", "Weekly pace 100.0%"}},
      {100, {"Ritmada semanal 100,0%", "Weekly pace 100.0%"}},
      {1234.56, {"Ritmada semanal 1234,6%", "Weekly pace 1234.6%"}},
  };
  for (const auto& [r, textos] : casos) {
    em_cada_idioma(
        textos, [r = r] { return ritmada_semanal(r); }, std::to_string(r));
  }
}

}  // namespace
}  // namespace zn
