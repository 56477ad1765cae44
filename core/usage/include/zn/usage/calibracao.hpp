// Estimates of stale window figures from the tokens spent since.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "zn/usage/tipos.hpp"

namespace zn {

class Store;

// The estimated percentage of a stored window, or none. Reads only.
std::optional<double> estimativa(Store& banco, Provedor provedor, const std::string& janela,
                                 std::int64_t agora);

}  // namespace zn
