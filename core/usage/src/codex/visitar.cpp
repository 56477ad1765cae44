// Finding the newest Codex session log below the sessions folder.
#include <sys/stat.h>

#include <set>
#include <system_error>
#include <utility>

#include "zn/texto.hpp"
#include "zn/usage/codex.hpp"

namespace zn {
namespace {

namespace fs = std::filesystem;

using Melhor = std::optional<std::pair<fs::path, std::int64_t>>;

// Directories already walked, by device and inode. Links to directories are
// followed, so a link back to an ancestor would otherwise never end.
using Vistas = std::set<std::pair<dev_t, ino_t>>;

bool nome_de_log(const fs::path& p) {
  const std::string nome = p.filename().native();
  return utf8_valido(nome) && nome.starts_with("rollout-") && nome.ends_with(".jsonl");
}

void percorrer(const fs::path& pasta, Melhor& melhor, Vistas& vistas) {
  std::error_code ec;
  fs::directory_iterator it(pasta, ec);
  // A listing error ends the iterator, so whatever was met so far stands.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path& p = it->path();
    struct stat st {};
    if (::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      if (vistas.insert({st.st_dev, st.st_ino}).second) percorrer(p, melhor, vistas);
      continue;
    }
    if (!nome_de_log(p)) continue;
    // The entry's own time: a link counts with its own modification time.
    if (::lstat(p.c_str(), &st) != 0) continue;
    const std::int64_t segundos = st.st_mtime;  // whole seconds, rounded down
    if (segundos < 0) continue;
    if (!melhor || segundos > melhor->second) melhor.emplace(p, segundos);
  }
}

}  // namespace

void visitar(const fs::path& pasta, Melhor& melhor) {
  Vistas vistas;
  struct stat st {};
  if (::stat(pasta.c_str(), &st) == 0) vistas.insert({st.st_dev, st.st_ino});
  percorrer(pasta, melhor, vistas);
}

}  // namespace zn
