// Properties every window a screen parser returns must have, whatever it read.
#pragma once

#include <cmath>
#include <string_view>
#include <variant>

#include "exigir.hpp"
#include "zn/texto.hpp"
#include "zn/usage/telas.hpp"

namespace zn::fuzz {

inline bool comeca_com(std::string_view texto, std::string_view prefixo) {
  return texto.substr(0, prefixo.size()) == prefixo;
}

// Ids and labels end up in the database and in JSON, so they must be text;
// a figure may be any number the screen wrote, but never NaN (the column is
// NOT NULL and SQLite stores NaN as NULL).
inline void janela_valida(const Janela& j) {
  ZN_EXIGIR(!j.id.empty() && utf8_valido(j.id));
  ZN_EXIGIR(!j.rotulo.empty() && utf8_valido(j.rotulo));
  ZN_EXIGIR(!std::isnan(j.usado_pct));
  ZN_EXIGIR(j.origem == Origem::oficial);
}

}  // namespace zn::fuzz
