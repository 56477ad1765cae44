/*
 * Splits screen text into views of its lines, each pointing into the caller's buffer, which must
 * outlive the returned vector.
 */
#include "linhas.hpp"

namespace zn {

std::vector<std::string_view> linhas_da_tela(std::string_view texto) {
  std::vector<std::string_view> linhas;
  while (true) {
    const auto fim = texto.find('\n');
    std::string_view linha = texto.substr(0, fim);
    if (linha.ends_with('\r')) linha.remove_suffix(1);
    linhas.push_back(linha);
    if (fim == std::string_view::npos) break;
    texto.remove_prefix(fim + 1);
  }
  return linhas;
}

}  // namespace zn
