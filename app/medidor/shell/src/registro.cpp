/*
 * Builds log lines with a fixed prefix and writes each one, with its line feed, to standard error
 * in a single fwrite.
 */
#include "registro.hpp"

#include <cstdio>

namespace zn::shell {

std::string linhaDeRegistro(std::string_view mensagem) {
  return "VarnelMedidor: " + std::string(mensagem);
}

void escreverRegistro(std::string_view linha) {
  const std::string texto = std::string(linha) + "\n";
  std::fwrite(texto.data(), 1, texto.size(), stderr);
}

}  // namespace zn::shell
