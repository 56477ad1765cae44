// Finding the log files below a root folder.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zn::tokens {

// The files below `raiz` whose name is valid UTF-8 and passes `filtro`,
// depth first, each folder's entries in the order the system lists them (no
// sorting). Folders reached through symbolic links are entered, except one
// that is already being listed higher up the same branch (a link loop). A
// folder that cannot be read, and an entry that cannot be listed, add
// nothing and no error. Anything that is not a folder, a dangling link
// included, is judged by its name alone.
// Paths come as the system's own strings: tens of thousands of them are
// listed on every run, and a filesystem::path would split each into parts.
std::vector<std::string> listar_arquivos(const std::filesystem::path& raiz,
                                         const std::function<bool(std::string_view)>& filtro);

}  // namespace zn::tokens
