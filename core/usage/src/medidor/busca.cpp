// Program discovery for the probes. A desktop session's PATH rarely holds the
// folders where the tools are installed, so a few well-known ones follow it.
#include "zn/usage/busca.hpp"

#include <cstdlib>
#include <system_error>

#include "zn/plataforma.hpp"
#include "zn/texto.hpp"

namespace zn {
namespace {

namespace fs = std::filesystem;

// With no home folder the joined folders become relative ones.
fs::path home() {
  return plataforma::pasta_home().value_or(fs::path());
}

}  // namespace

fs::path expandir(std::string_view texto) {
  if (texto == "~") return home();
  if (texto.starts_with("~/")) return home() / fs::path(texto.substr(2));
  return fs::path(texto);
}

std::vector<fs::path> pastas_de_busca() {
  std::vector<fs::path> pastas;
  const char* path = std::getenv("PATH");
  if (path != nullptr && utf8_valido(path)) {
    // Empty entries stay: they stand for the current folder.
    const std::string_view lista(path);
    std::size_t inicio = 0;
    while (true) {
      const std::size_t fim = lista.find(':', inicio);
      pastas.emplace_back(lista.substr(inicio, fim == std::string_view::npos ? fim : fim - inicio));
      if (fim == std::string_view::npos) break;
      inicio = fim + 1;
    }
  }
  const fs::path casa = home();
  pastas.push_back(casa / ".local/bin");
  pastas.push_back(casa / ".claude/local");
  pastas.emplace_back("/opt/homebrew/bin");
  pastas.emplace_back("/usr/local/bin");
  return pastas;
}

std::optional<std::string> achar(std::string_view nome, const std::vector<fs::path>& pastas) {
  for (const auto& pasta : pastas) {
    const fs::path candidato = pasta / fs::path(nome);
    std::error_code ec;
    if (fs::is_regular_file(candidato, ec)) return caminho_texto(candidato);
  }
  return std::nullopt;
}

std::string localizar(std::string_view nome) {
  return achar(nome, pastas_de_busca()).value_or(std::string(nome));
}

std::optional<std::string_view> programa_nome(Provedor p) noexcept {
  switch (p) {
    case Provedor::claude:
      return "claude";
    case Provedor::antigravity:
      return "agy";
    case Provedor::codex:
      break;
  }
  return std::nullopt;
}

std::optional<std::string> programa(Provedor p) {
  const auto nome = programa_nome(p);
  if (!nome) return std::nullopt;
  return achar(*nome, pastas_de_busca());
}

}  // namespace zn
