// Opening a pseudo-terminal pair.
#pragma once

#include <cstdint>
#include <string>

#include "zn/descritor.hpp"
#include "zn/resultado.hpp"

namespace zn::pty {

struct Terminal {
  Descritor master;     // controlling side, close-on-exec
  std::string escravo;  // path of the terminal side, opened by the child
};

// A pair of `linhas` by `colunas` (both at least 1), pixel size 0.
Resultado<Terminal> abrir_terminal(std::uint16_t linhas, std::uint16_t colunas);

}  // namespace zn::pty
