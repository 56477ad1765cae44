// Placeholder until the platform layer lands. The environment helpers and
// executable resolution behave as declared so that the terminal-session tests
// can start real programs; the rest stays a stub.
#include "zn/plataforma.hpp"

#include <cstdlib>
#include <system_error>

#include "zn/texto.hpp"

namespace zn::plataforma {
namespace {

bool executavel(const std::filesystem::path& p) {
  std::error_code ec;
  const auto st = std::filesystem::status(p, ec);
  if (ec || !std::filesystem::is_regular_file(st)) return false;
  using std::filesystem::perms;
  return (st.permissions() & (perms::owner_exec | perms::group_exec | perms::others_exec)) != perms::none;
}

}  // namespace

std::optional<std::filesystem::path> pasta_home() {
  const char* home = std::getenv("HOME");
  if (home == nullptr) return std::nullopt;
  return std::filesystem::path(home);
}

Comando shell_padrao() {
  const char* shell = std::getenv("SHELL");
  if (shell != nullptr && utf8_valido(shell)) return {shell, {}, {}};
  return {"/bin/zsh", {}, {}};
}

std::string path_para_filho() {
  const char* path = std::getenv("PATH");
  return path == nullptr ? std::string() : std::string(path);
}

std::optional<std::filesystem::path> resolver_executavel(std::string_view nome, std::string_view path) {
  if (nome.find('/') != std::string_view::npos) {
    std::filesystem::path p(nome);
    return executavel(p) ? std::optional(p) : std::nullopt;
  }
  std::size_t inicio = 0;
  while (true) {
    const std::size_t fim = path.find(':', inicio);
    const auto pasta = path.substr(inicio, fim == std::string_view::npos ? fim : fim - inicio);
    auto candidato = std::filesystem::path(pasta) / std::filesystem::path(nome);
    if (executavel(candidato)) return candidato;
    if (fim == std::string_view::npos) return std::nullopt;
    inicio = fim + 1;
  }
}

Comando comando_para_executavel(const std::filesystem::path& programa, const std::vector<std::string>& args) {
  return {caminho_texto(programa), args, {}};
}
void ajustar_limites() {}
std::optional<std::uint64_t> novo_limite_suave(std::uint64_t, std::uint64_t, std::optional<std::int32_t>) {
  return std::nullopt;
}
std::string tirar_verbatim(std::string_view caminho) {
  return std::string(caminho);
}

}  // namespace zn::plataforma
