// Diagnostic lines of the shell, on standard error (the session's journal
// when the shell runs from the desktop).
#pragma once

#include <string>
#include <string_view>

namespace zn::shell {

// "VarnelMedidor: {mensagem}".
std::string linhaDeRegistro(std::string_view mensagem);

// Writes `linha` and a line feed to standard error in one write.
void escreverRegistro(std::string_view linha);

inline void registrar(std::string_view mensagem) {
  escreverRegistro(linhaDeRegistro(mensagem));
}

}  // namespace zn::shell
