/*
 * Finds the default locations under the XDG data directory: the database, which keeps the current
 * file name unless only the older one exists, and the probe folder.
 */
#include <cstdlib>
#include <system_error>

#include "cli.hpp"
#include "zn/plataforma.hpp"

namespace zn::cli {
namespace {

namespace fs = std::filesystem;

fs::path dados() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Relative values are ignored, as the XDG rules say.
  if (xdg && *xdg == '/') return xdg;
  return plataforma::pasta_home().value_or(fs::path()) / ".local/share";
}

}  // namespace

fs::path banco_padrao() {
  const fs::path atual = dados() / "com.varnel.app/varnel.db";
  const fs::path antigo = dados() / "com.zendrol.app/zendrol.db";
  std::error_code ec;
  // An error from exists leaves it false, so an unreadable current path also counts as absent.
  if (!fs::exists(atual, ec) && fs::exists(antigo, ec)) return antigo;
  return atual;
}

fs::path pasta_sonda_padrao() {
  return dados() / "com.varnel.medidor/sonda";
}

}  // namespace zn::cli
