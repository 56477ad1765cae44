// Running a short helper command and capturing what it prints.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zn/resultado.hpp"

namespace zn {

struct SaidaDeComando {
  std::string saida;     // standard output, as printed
  std::uint32_t codigo;  // exit status; 128 plus the signal number when a signal ended it
};

// Runs `programa` with `args` and the application's environment: a name
// without "/" is looked up on the application's PATH. Standard input and error
// are /dev/null. Blocks until the program has closed its output and ended.
// Fails when it cannot be started; a program that is not there gives an error
// with code ENOENT. Any thread.
Resultado<SaidaDeComando> executar(std::string_view programa, const std::vector<std::string>& args);

}  // namespace zn
