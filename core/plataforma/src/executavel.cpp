// Executable resolution over a PATH-style search list.
#include <system_error>

#include "zn/plataforma.hpp"

namespace zn::plataforma {
namespace {

namespace fs = std::filesystem;

// A regular file (links followed) with any of the three execute bits.
bool executavel(const fs::path& p) {
  std::error_code ec;
  const fs::file_status st = fs::status(p, ec);
  if (ec || !fs::is_regular_file(st)) return false;
  constexpr auto kExecucao = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  return (st.permissions() & kExecucao) != fs::perms::none;
}

}  // namespace

std::optional<fs::path> resolver_executavel(std::string_view nome, std::string_view path) {
  if (nome.find('/') != std::string_view::npos) {
    fs::path p(nome);
    if (executavel(p)) return p;
    return std::nullopt;
  }
  // Split as a shell splits PATH: every ":" separates, and an empty entry
  // stands for the current folder (fs::path("") / nome is the bare name).
  std::size_t inicio = 0;
  while (true) {
    const std::size_t fim = path.find(':', inicio);
    const std::string_view pasta = path.substr(inicio, fim == std::string_view::npos ? fim : fim - inicio);
    fs::path candidato = fs::path(pasta) / fs::path(nome);
    if (executavel(candidato)) return candidato;
    if (fim == std::string_view::npos) return std::nullopt;
    inicio = fim + 1;
  }
}

}  // namespace zn::plataforma
