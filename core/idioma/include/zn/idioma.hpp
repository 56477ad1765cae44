// The core's current language and the text chooser every bilingual message
// goes through.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zn {

class Idioma {
 public:
  enum Valor : std::uint8_t { pt, en };

  constexpr Idioma(Valor v = pt) noexcept : v_(v) {}
  constexpr operator Valor() const noexcept { return v_; }

  // "pt" or "en".
  constexpr std::string_view tag() const noexcept { return v_ == en ? "en" : "pt"; }

  // Portuguese for "pt", "PT", "pt-BR", "pt_PT", " pt " (Unicode white space
  // trimmed); English for everything else, the empty tag included.
  static Idioma de_tag(std::string_view tag);

  // The language of the user's first preferred language: the first entry of
  // LANGUAGE, else LC_ALL, LC_MESSAGES, LANG ("C" and "POSIX" count as
  // none). Portuguese when there is none.
  static Idioma do_sistema();

  // Same rule over an explicit list of environment values, in the order
  // LANGUAGE, LC_ALL, LC_MESSAGES, LANG (absent entries as nullopt).
  static Idioma do_sistema(const std::optional<std::string>& language,
                           const std::optional<std::string>& lc_all,
                           const std::optional<std::string>& lc_messages,
                           const std::optional<std::string>& lang);

 private:
  Valor v_;
};

// The user's first preferred language tag as the environment names it: the
// first entry of LANGUAGE, else LC_ALL, LC_MESSAGES, LANG ("C" and "POSIX"
// count as none); none when no variable names one.
std::optional<std::string> idioma_preferido();

// Same rule over explicit values, in the order LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG (absent entries as nullopt).
std::optional<std::string> idioma_preferido(const std::optional<std::string>& language,
                                            const std::optional<std::string>& lc_all,
                                            const std::optional<std::string>& lc_messages,
                                            const std::optional<std::string>& lang);

// The current language of the process; Portuguese until set. Reads and
// writes are atomic, so any thread may call these.
Idioma atual() noexcept;
void definir(Idioma idioma) noexcept;

// `pt` when the current language is Portuguese, `en` otherwise.
std::string t(std::string_view pt, std::string_view en);

}  // namespace zn
