// The shell's language: its two values, the system's choice and the texts
// chosen by it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zn::shell {

class Lingua {
 public:
  enum Valor : std::uint8_t { pt, en };

  constexpr Lingua(Valor v) noexcept : v_(v) {}
  constexpr operator Valor() const noexcept { return v_; }

  // "pt" or "en".
  constexpr std::string_view raw() const noexcept { return v_ == en ? "en" : "pt"; }

  // Exactly "pt" or "en"; none for any other text.
  static std::optional<Lingua> de(std::string_view raw);

  // pt when the user's first preferred language, lower-cased, begins with
  // "pt"; en otherwise, also when there is none.
  static Lingua doSistema();
  static Lingua doSistema(const std::optional<std::string>& preferida);

  // The language for the main application's answer: the one it names, else
  // the system's.
  static Lingua escolher(std::string_view resposta);

 private:
  Valor v_;
};

// The current language. It is the core's process-wide language, so the
// shell's texts and the core's (durations, labels, alerts) never disagree.
struct Textos {
  static Lingua lingua();
  // Sets the language of the shell and, through definir_idioma, the core's.
  static void definir(Lingua l);
  // `en` when the language is English, else `pt`.
  static std::string t(std::string_view pt, std::string_view en);
};

}  // namespace zn::shell
