/*
 * Maps a language code to one of the two supported languages and passes the choice on to the
 * shared text layer. `de` accepts only the exact codes "pt" and "en", and `escolher` falls back to
 * the system preference for any other answer.
 */
#include "zn/shell/lingua.hpp"

#include "zn/idioma.hpp"
#include "zn/usage/medidor.hpp"

namespace zn::shell {

std::optional<Lingua> Lingua::de(std::string_view raw) {
  if (raw == "pt") return Lingua(pt);
  if (raw == "en") return Lingua(en);
  return std::nullopt;
}

Lingua Lingua::doSistema(const std::optional<std::string>& preferida) {
  // A preference counts as Portuguese only when its first two letters are "pt" in either case, so
  // "PT_br" gives pt. A one-letter preference like "p" gives en, and so does no preference at all.
  if (!preferida || preferida->size() < 2) return en;
  const auto minuscula = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return minuscula((*preferida)[0]) == 'p' && minuscula((*preferida)[1]) == 't' ? pt : en;
}

Lingua Lingua::doSistema() {
  return doSistema(idioma_preferido());
}

Lingua Lingua::escolher(std::string_view resposta) {
  return de(resposta).value_or(doSistema());
}

Lingua Textos::lingua() {
  return atual() == Idioma::en ? Lingua::en : Lingua::pt;
}

void Textos::definir(Lingua l) {
  definir_idioma(std::string(l.raw()));
}

std::string Textos::t(std::string_view pt, std::string_view en) {
  return zn::t(pt, en);
}

}  // namespace zn::shell
