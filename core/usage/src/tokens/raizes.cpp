// Where the assistants keep their logs: the defaults and the variables the
// tools themselves honour.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "zn/plataforma.hpp"
#include "zn/usage/tokens.hpp"

namespace zn {
namespace {

namespace fs = std::filesystem;

// The folders of CLAUDE_CONFIG_DIR: one, or several separated by commas,
// each trimmed of spaces; none when it is unset or names none.
std::vector<std::string> pastas_claude() {
  const char* v = std::getenv("CLAUDE_CONFIG_DIR");
  std::vector<std::string> r;
  if (v == nullptr) return r;
  const std::string_view lista = v;
  std::size_t inicio = 0;
  while (inicio <= lista.size()) {
    const std::size_t fim = std::min(lista.find(',', inicio), lista.size());
    std::string_view pasta = lista.substr(inicio, fim - inicio);
    while (!pasta.empty() && pasta.front() == ' ')
      pasta.remove_prefix(1);
    while (!pasta.empty() && pasta.back() == ' ')
      pasta.remove_suffix(1);
    if (!pasta.empty()) r.emplace_back(pasta);
    inicio = fim + 1;
  }
  return r;
}
}  // namespace

Raizes Raizes::padrao() {
  const fs::path home = plataforma::pasta_home().value_or(fs::path());
  Raizes r;
  for (const std::string& pasta : pastas_claude())
    r.claude.push_back(fs::path(pasta) / "projects");
  if (r.claude.empty()) r.claude = {home / ".claude/projects", home / ".config/claude/projects"};
  const char* codex = std::getenv("CODEX_HOME");
  r.codex = (codex != nullptr && *codex != '\0' ? fs::path(codex) : home / ".codex") / "sessions";
  r.opencode = plataforma::pasta_xdg("XDG_DATA_HOME", ".local/share") / "opencode/opencode.db";
  return r;
}

}  // namespace zn
