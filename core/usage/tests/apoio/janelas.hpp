// Test helper: windows placed in time by how long ago they started.
#pragma once

#include <cstdint>
#include <string>

#include "zn/usage/tipos.hpp"

namespace zn::teste {

inline constexpr std::int64_t kAgora = 1765000000;
inline constexpr std::uint32_t kSemana = 10080;  // minutes
inline constexpr std::uint32_t kCincoH = 300;

// A window of `duracao_min` minutes that started `decorrido` seconds before
// kAgora, with `usado_pct` used.
inline Janela janela(std::string id, double usado_pct, std::int64_t decorrido, std::uint32_t duracao_min) {
  const std::int64_t reinicia_em = kAgora - decorrido + static_cast<std::int64_t>(duracao_min) * 60;
  return Janela{std::move(id), "", usado_pct, reinicia_em, duracao_min, Origem::oficial};
}

inline Janela semanal(double usado_pct, std::int64_t decorrido, std::string id = "semanal") {
  return janela(std::move(id), usado_pct, decorrido, kSemana);
}

}  // namespace zn::teste
