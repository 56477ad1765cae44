// Reading back the log the stand-in tool keeps (ZN_FALSO_LOG): one line per
// event, such as "inicio <pid>" at every start.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace zn::teste {

// How many lines of the log begin with `prefixo`; 0 when there is no log.
inline int linhas_do_registro(const std::filesystem::path& log, const std::string& prefixo) {
  std::ifstream f(log);
  int n = 0;
  for (std::string l; std::getline(f, l);)
    n += l.rfind(prefixo, 0) == 0;
  return n;
}

}  // namespace zn::teste
