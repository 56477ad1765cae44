// Placeholder until the platform layer lands.
#include "zn/plataforma.hpp"

#include <cstdlib>

namespace zn::plataforma {

// An unset HOME gives no folder; a set but empty HOME gives an empty path.
std::optional<std::filesystem::path> pasta_home() {
  const char* home = std::getenv("HOME");
  if (home == nullptr) return std::nullopt;
  return std::filesystem::path(home);
}
// SHELL is not read: every call returns zsh with no arguments.
Comando shell_padrao() {
  return {"/bin/zsh", {}, {}};
}
std::string path_para_filho() {
  return {};
}
// Resolves nothing: any name and any list give no path.
std::optional<std::filesystem::path> resolver_executavel(std::string_view, std::string_view) {
  return std::nullopt;
}
Comando comando_para_executavel(const std::filesystem::path& programa, const std::vector<std::string>& args) {
  return {programa.string(), args, {}};
}
// Leaves the open-file limit as it is.
void ajustar_limites() {}
std::optional<std::uint64_t> novo_limite_suave(std::uint64_t, std::uint64_t, std::optional<std::int32_t>) {
  return std::nullopt;
}
std::string tirar_verbatim(std::string_view caminho) {
  return std::string(caminho);
}

}  // namespace zn::plataforma
