// Least behaviour until the Claude screen parser lands: no screen is understood.
#include "zn/usage/telas.hpp"

namespace zn {

ResultadoTela parse_claude(std::string_view, std::int64_t, std::string_view) {
  return EstadoLeitura::telaDesconhecida();
}

}  // namespace zn
