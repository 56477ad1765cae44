// Least behaviour until estimates land: no stored figure is re-estimated.
#include "zn/usage/calibracao.hpp"

namespace zn {

std::optional<double> estimativa(Store&, Provedor, const std::string&, std::int64_t) {
  return std::nullopt;
}

}  // namespace zn
