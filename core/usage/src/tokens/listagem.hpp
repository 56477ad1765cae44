// Finding the log files below a root folder.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cursores.hpp"
#include "zn/resultado.hpp"

namespace zn::tokens {

// A file found, with its status taken as it was listed.
struct Listado {
  std::string caminho;  // the system's own string: a filesystem::path would split it into parts
  Resultado<Instantaneo> estado;
};

// The files below `raiz` whose name is valid UTF-8 and passes `filtro`,
// depth first, each folder's entries in the order the system lists them (no
// sorting). Folders reached through symbolic links are entered, except one
// that is already being listed higher up the same branch (a link loop). A
// folder that cannot be read, and an entry that cannot be listed, add
// nothing and no error. Anything that is not a folder, a dangling link
// included, is judged by its name alone. Each file's status is taken through
// its folder, which costs the system far less than a status call on the
// full path once the listing is over.
std::vector<Listado> listar_arquivos(const std::filesystem::path& raiz,
                                     const std::function<bool(std::string_view)>& filtro);

// `raizes` with every folder once, in order: a path that reaches a folder
// already named (~/.config/claude is often a link to ~/.claude) is dropped,
// so no log is read twice under another key and the first path keeps its
// files' keys. Paths that do not exist are kept; listing them adds nothing.
std::vector<std::filesystem::path> sem_pastas_repetidas(const std::vector<std::filesystem::path>& raizes);

}  // namespace zn::tokens
