#include "zn/ajustes/caminhos.hpp"

#include <cstdlib>
#include <string>
#include <system_error>

#include "zn/plataforma.hpp"

namespace zn::ajustes {
namespace {

namespace fs = std::filesystem;

// Relative values are ignored, as the XDG rules say.
fs::path xdg(const char* variavel, const char* padrao) {
  const char* v = std::getenv(variavel);
  if (v && *v == '/') return v;
  return plataforma::pasta_home().value_or(fs::path()) / padrao;
}

}  // namespace

fs::path pastaDados() {
  return xdg("XDG_DATA_HOME", ".local/share");
}

fs::path pastaConfig() {
  return xdg("XDG_CONFIG_HOME", ".config");
}

fs::path arquivoDoDominio(const fs::path& config, std::string_view dominio) {
  return config / (std::string(dominio) + ".json");
}

fs::path bancoEm(const fs::path& dados) {
  const fs::path atual = dados / "com.varnel.app/varnel.db";
  const fs::path antigo = dados / "com.zendrol.app/zendrol.db";
  std::error_code ec;
  if (!fs::exists(atual, ec) && fs::exists(antigo, ec)) return antigo;
  return atual;
}

fs::path pastaSondaEm(const fs::path& dados) {
  return dados / "com.varnel.medidor/sonda";
}

}  // namespace zn::ajustes
