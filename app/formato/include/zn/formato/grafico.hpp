// A window's usage over time as one line of Unicode block characters, for
// terminals. Pure functions of their arguments.
#pragma once

#include <cstdint>
#include <string>

#include "zn/usage/historico.hpp"

namespace zn::formato {

// `largura` cells spanning [desde, ate), each the highest figure of the
// series inside it (or, between two readings of a stretch, the line
// joining them) as one of "▁▂▃▄▅▆▇█" on a 0–100 % scale; a space where
// nothing is known, so the meter's pauses show as gaps. Empty when
// `largura` is 0 or the span is empty.
std::string blocos(const SerieUso& serie, std::int64_t desde, std::int64_t ate, std::size_t largura);

}  // namespace zn::formato
