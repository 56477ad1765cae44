// The JSON side of the log readers: one full, validating parse per line and
// the lookups the readers share. Private to the readers; it is the only
// header that brings in simdjson.
#pragma once

#include <simdjson.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "leitores.hpp"

namespace zn::tokens {

using Json = simdjson::dom::element;

struct Analisador::Impl {
  simdjson::dom::parser parser;
  std::string decodificada;
  std::string reescrita;

  // The value of `linha` (bytes; invalid UTF-8 counts as U+FFFD) when the
  // whole line is one JSON value; valid until the next call. The DOM parser
  // checks the whole text, so a line with a syntax error anywhere is turned
  // away, even in parts nobody reads.
  std::optional<Json> analisar(std::string_view linha);
};

// The member `chave` of `objeto`; none when `objeto` is not an object or has
// no such member. With repeated keys the first one counts.
inline std::optional<Json> membro(Json objeto, std::string_view chave) noexcept {
  Json valor;
  if (objeto.at_key(chave).get(valor) != simdjson::SUCCESS) return std::nullopt;
  return valor;
}

// The text of `valor` when it is a JSON string.
inline std::optional<std::string_view> texto(std::optional<Json> valor) noexcept {
  std::string_view t;
  if (!valor || valor->get_string().get(t) != simdjson::SUCCESS) return std::nullopt;
  return t;
}

// The integer rule: a JSON integer that fits in a signed 64-bit value, else 0
// (missing, a fraction or exponent, 12.0 included, a string, anything else, or
// an integer out of range). A non-object holder gives 0 for every member.
inline std::int64_t inteiro(Json objeto, std::string_view chave) noexcept {
  const auto valor = membro(objeto, chave);
  std::int64_t n = 0;
  if (!valor || valor->get_int64().get(n) != simdjson::SUCCESS) return 0;
  return n;
}

// The time rule applied to a member: a JSON string by timestamp_ms, else 0.
inline std::int64_t instante(Json objeto, std::string_view chave) noexcept {
  const auto t = texto(membro(objeto, chave));
  return t ? timestamp_ms(*t) : 0;
}

// Compact JSON of `valor` with the keys of every object in ascending byte
// order. Equal values give equal texts, run after run; a floating-point
// number keeps a "." or an exponent so that it never reads as an integer.
std::string json_compacto(Json valor);

}  // namespace zn::tokens
