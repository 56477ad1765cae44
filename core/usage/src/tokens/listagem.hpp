// Finding the log files below a root folder.
#pragma once

#include <filesystem>
#include <functional>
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
std::vector<std::filesystem::path> listar_arquivos(const std::filesystem::path& raiz,
                                                   const std::function<bool(std::string_view)>& filtro);

}  // namespace zn::tokens
