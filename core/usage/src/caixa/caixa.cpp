// Case mapping through ICU's UTF-8 case maps. The root locale ("") keeps the
// result the same whatever the process's locale: under a Turkish default,
// "i" would otherwise become "İ" and "I" become "ı".
#include "caixa.hpp"

#include <unicode/stringoptions.h>
#include <unicode/ucasemap.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "zn/texto.hpp"
#include "zn/usage/telas.hpp"

namespace zn {
namespace {

struct FecharMapa {
  void operator()(UCaseMap* mapa) const noexcept { ucasemap_close(mapa); }
};

using Mapeador = std::int32_t (*)(UCaseMap*, char*, std::int32_t, const char*, std::int32_t, UErrorCode*);

// ucasemap_utf8ToLower takes a const map; one signature for both mappings.
std::int32_t para_minusculas(UCaseMap* mapa, char* destino, std::int32_t capacidade, const char* origem,
                             std::int32_t tamanho, UErrorCode* erro) {
  return ucasemap_utf8ToLower(mapa, destino, capacidade, origem, tamanho, erro);
}

// `texto` through `mapear` with a map of the root locale and `opcoes`. On an
// ICU failure (or a text too long for ICU's 32-bit lengths) the text is
// returned as it came, valid UTF-8 either way.
std::string mapear_caixa(std::string_view texto, std::uint32_t opcoes, Mapeador mapear) {
  std::string entrada = utf8_valido(texto) ? std::string(texto) : utf8_lossy(texto);
  // A full case mapping can triple the length in bytes.
  if (entrada.empty() || entrada.size() > std::numeric_limits<std::int32_t>::max() / 3) return entrada;
  UErrorCode erro = U_ZERO_ERROR;
  const std::unique_ptr<UCaseMap, FecharMapa> mapa(ucasemap_open("", opcoes, &erro));
  if (U_FAILURE(erro)) return entrada;
  const auto tamanho = static_cast<std::int32_t>(entrada.size());
  std::string saida(entrada.size() * 3, '\0');
  const std::int32_t escrito = mapear(mapa.get(), saida.data(), static_cast<std::int32_t>(saida.size()),
                                      entrada.data(), tamanho, &erro);
  if (U_FAILURE(erro)) return entrada;
  saida.resize(static_cast<std::size_t>(escrito));
  return saida;
}

}  // namespace

std::string minusculas(std::string_view texto) {
  return mapear_caixa(texto, U_FOLD_CASE_DEFAULT, para_minusculas);
}

std::string titulo_case(std::string_view palavra) {
  // The whole word is one title unit, and its very first character is the
  // one mapped (no skipping to the first letter): "1ABC" gives "1abc".
  return mapear_caixa(palavra, U_TITLECASE_WHOLE_STRING | U_TITLECASE_NO_BREAK_ADJUSTMENT,
                      ucasemap_utf8ToTitle);
}

}  // namespace zn
