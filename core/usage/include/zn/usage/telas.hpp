// Parsers of the providers' usage screens.
#pragma once

#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "zn/usage/tipos.hpp"

namespace zn {

// The windows read, or the state explaining why there are none.
using ResultadoTela = std::variant<std::vector<Janela>, EstadoLeitura>;

// Claude's "/usage" screen; reset times are read in the IANA zone `zona`.
ResultadoTela parse_claude(std::string_view texto, std::int64_t agora, std::string_view zona);

// Antigravity's quota screen.
ResultadoTela parse_antigravity(std::string_view texto, std::int64_t agora);

}  // namespace zn
