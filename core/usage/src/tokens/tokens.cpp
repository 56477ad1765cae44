// Least behaviour until token ingestion lands: the roots are known, nothing is read.
#include "zn/usage/tokens.hpp"

#include "zn/plataforma.hpp"

namespace zn {

Raizes Raizes::padrao() {
  const std::filesystem::path home = plataforma::pasta_home().value_or(std::filesystem::path());
  return {home / ".claude/projects", home / ".codex/sessions", home / ".local/share/opencode/opencode.db"};
}

ResumoIngestao ingerir(Store&, const Raizes&) {
  return {};
}

ResumoIngestao ingerir_tokens(const std::string&) {
  return {};
}

}  // namespace zn
