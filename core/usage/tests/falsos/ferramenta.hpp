// What the tests of the stand-in tool share: reading back the log it keeps
// (ZN_FALSO_LOG, one line per event, such as "inicio <pid>" at every start)
// and a meter run in a temporary home where the tool can be installed.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../apoio/ambiente.hpp"
#include "zn/usage/medidor.hpp"

namespace zn::teste {

// True while `pid` runs; a zombie nobody reaps counts as gone.
inline bool vivo(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string conteudo;
  if (!std::getline(f, conteudo)) return false;
  const auto fecha = conteudo.rfind(')');
  return fecha != std::string::npos && fecha + 2 < conteudo.size() && conteudo[fecha + 2] != 'Z';
}

// Waits up to two seconds for `pid` to be gone.
inline bool some(pid_t pid) {
  for (int i = 0; i < 200 && vivo(pid); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return !vivo(pid);
}

// How many lines of the log begin with `prefixo`; 0 when there is no log.
inline int linhas_do_registro(const std::filesystem::path& log, const std::string& prefixo) {
  std::ifstream f(log);
  int n = 0;
  for (std::string l; std::getline(f, l);)
    n += l.rfind(prefixo, 0) == 0;
  return n;
}

// A temporary home whose PATH starts with its "bin" folder, the stand-in
// answering normally and logging to "log".
class MedidorComFerramenta : public ::testing::Test {
 protected:
  PastaTemporaria pasta;
  VariavelTemporaria home{"HOME", pasta.caminho().string()};
  VariavelTemporaria path{"PATH", (pasta / "bin").string() + ":/usr/bin:/bin"};
  VariavelTemporaria modo{"ZN_FALSO_MODO", "normal"};
  VariavelTemporaria registro{"ZN_FALSO_LOG", (pasta / "log").string()};
  std::string db = (pasta / "varnel.db").string();
  std::filesystem::path sonda = pasta / "sonda";

  // The stand-in under the name a provider's tool has ("claude", "agy"), in
  // a folder of the home ("bin" is on PATH, ".local/bin" is not).
  void instalar(const std::string& nome, const std::string& pasta_bin = "bin") {
    std::filesystem::create_directories(pasta / pasta_bin);
    std::filesystem::create_symlink(ZN_FERRAMENTA_FALSA, pasta / pasta_bin / nome);
  }
  std::shared_ptr<Medidor> medidor(std::vector<Provedor> provedores) {
    Prefs p;
    p.intervalo_min = 5;
    p.provedores = std::move(provedores);
    return Medidor::novo(db, sonda.string(), p);
  }
  int inicios() { return linhas_do_registro(pasta / "log", "inicio"); }
};

}  // namespace zn::teste
