// Repair of project paths recorded with a Windows verbatim prefix.
#include "zn/plataforma.hpp"
#include "zn/texto.hpp"

namespace zn::plataforma {

std::string tirar_verbatim(std::string_view caminho) {
  constexpr std::string_view kUnc = R"(\\?\UNC\)";
  constexpr std::string_view kVerbatim = R"(\\?\)";
  std::string candidato;
  if (caminho.starts_with(kUnc)) {
    candidato = R"(\\)";
    candidato += caminho.substr(kUnc.size());
  } else if (caminho.starts_with(kVerbatim)) {
    candidato = caminho.substr(kVerbatim.size());
  } else {
    return std::string(caminho);
  }
  // Beyond the classic 260-character limit (259 plus the terminator) the
  // path only works with its prefix, so it stays as recorded.
  if (contar_caracteres(candidato) > 259) return std::string(caminho);
  return candidato;
}

}  // namespace zn::plataforma
