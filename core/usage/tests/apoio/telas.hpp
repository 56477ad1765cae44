// Test helpers for the screen parsers: readable results, instants written
// as UTC dates, and the ICU default locale set for one scope.
#pragma once

#include <unicode/uloc.h>

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

#include "zn/usage/telas.hpp"

namespace zn {

inline void PrintTo(const Janela& j, std::ostream* os) {
  *os << "{" << j.id << " | " << j.rotulo << " | " << j.usado_pct << "% | reinicia_em ";
  if (j.reinicia_em) {
    *os << *j.reinicia_em;
  } else {
    *os << "none";
  }
  *os << " | " << j.duracao_min << " min}";
}

inline void PrintTo(const EstadoLeitura& e, std::ostream* os) {
  *os << estado_texto(e.caso) << "(versao " << e.versao.value_or("none") << ")";
}

namespace teste {

// Seconds since the epoch of a UTC date and time.
constexpr std::int64_t utc(int ano, unsigned mes, unsigned dia, int hora = 0, int minuto = 0) {
  namespace ch = std::chrono;
  const ch::sys_seconds t =
      ch::sys_days{ch::year{ano} / ch::month{mes} / ch::day{dia}} + ch::hours{hora} + ch::minutes{minuto};
  return t.time_since_epoch().count();
}

// ICU's default locale for one scope, as a user's LANG would set it.
class ComLocaleIcu {
 public:
  explicit ComLocaleIcu(const char* locale) : anterior_(uloc_getDefault()) {
    UErrorCode erro = U_ZERO_ERROR;
    uloc_setDefault(locale, &erro);
  }
  ~ComLocaleIcu() {
    UErrorCode erro = U_ZERO_ERROR;
    uloc_setDefault(anterior_.c_str(), &erro);
  }
  ComLocaleIcu(const ComLocaleIcu&) = delete;
  ComLocaleIcu& operator=(const ComLocaleIcu&) = delete;

 private:
  std::string anterior_;
};

}  // namespace teste
}  // namespace zn
