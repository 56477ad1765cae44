// Helpers shared by the screen parsers.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

namespace zn {

// The screen's lines, split at line feeds, each without a carriage return at
// its end. A text ending in a line feed has an empty last line.
std::vector<std::string_view> linhas_da_tela(std::string_view texto);

// The digits a pattern captured, as a number. None when they are not all
// ASCII (the Unicode-aware \d also matches the digits of other scripts,
// which carry no value here) or the value is out of the type's range.
template <typename T>
std::optional<T> numero_ascii(std::string_view texto) noexcept {
  if (texto.empty()) return std::nullopt;
  T valor{};
  const char* fim = texto.data() + texto.size();
  const auto [resto, erro] = std::from_chars(texto.data(), fim, valor);
  if (erro != std::errc{} || resto != fim) return std::nullopt;
  return valor;
}

}  // namespace zn
