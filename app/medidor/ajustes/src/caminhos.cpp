/*
 * Resolves the settings and data folders through plataforma::pasta_xdg and builds fixed file paths
 * under them. bancoEm is the only function here that looks at the file system. It prefers the
 * current database, and falls back to the older one only when that one is present.
 */
#include "zn/ajustes/caminhos.hpp"

#include <string>
#include <system_error>

#include "zn/plataforma.hpp"

namespace zn::ajustes {

namespace fs = std::filesystem;

fs::path pastaDados() {
  return plataforma::pasta_xdg("XDG_DATA_HOME", ".local/share");
}

fs::path pastaConfig() {
  return plataforma::pasta_xdg("XDG_CONFIG_HOME", ".config");
}

fs::path arquivoDoDominio(const fs::path& config, std::string_view dominio) {
  return config / (std::string(dominio) + ".json");
}

fs::path bancoEm(const fs::path& dados) {
  const fs::path atual = dados / "com.varnel.app/varnel.db";
  const fs::path antigo = dados / "com.zendrol.app/zendrol.db";
  std::error_code ec;
  // With an error_code, exists returns false when it fails, so a path that cannot be checked
  // counts as absent and the current path is returned.
  if (!fs::exists(atual, ec) && fs::exists(antigo, ec)) return antigo;
  return atual;
}

fs::path pastaSondaEm(const fs::path& dados) {
  return dados / "com.varnel.medidor/sonda";
}

}  // namespace zn::ajustes
