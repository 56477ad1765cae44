// Least behaviour until the Antigravity screen parser lands: no screen is understood.
#include "zn/usage/telas.hpp"

namespace zn {

ResultadoTela parse_antigravity(std::string_view, std::int64_t) {
  return EstadoLeitura::telaDesconhecida();
}

}  // namespace zn
