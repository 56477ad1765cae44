// The parts of the process environment the core relies on: HOME, SHELL, PATH
// and the XDG base folders.
#include <cstdlib>

#include "zn/plataforma.hpp"
#include "zn/texto.hpp"

namespace zn::plataforma {

std::optional<std::filesystem::path> pasta_home() {
  const char* home = std::getenv("HOME");
  if (home == nullptr) return std::nullopt;
  return std::filesystem::path(home);
}

std::filesystem::path pasta_xdg(const char* variavel, const char* padrao) {
  // Relative values are ignored, as the XDG rules say.
  const char* v = std::getenv(variavel);
  if (v != nullptr && *v == '/') return v;
  return pasta_home().value_or(std::filesystem::path()) / padrao;
}

Comando shell_padrao() {
  const char* shell = std::getenv("SHELL");
  // An empty SHELL is still the user's explicit choice and is kept.
  if (shell != nullptr && utf8_valido(shell)) return {shell, {}, {}};
  return {"/bin/zsh", {}, {}};
}

std::string path_para_filho() {
  const char* path = std::getenv("PATH");
  return path == nullptr ? std::string() : std::string(path);
}

Comando comando_para_executavel(const std::filesystem::path& programa, const std::vector<std::string>& args) {
  return {caminho_texto(programa), args, {}};
}

}  // namespace zn::plataforma
