/*
 * Walks a folder tree depth first and collects the files whose names pass a filter, each with its
 * status taken through its folder's descriptor. Listagem::pasta recurses into each subfolder and
 * keeps `ramo`, the device and inode of every folder on the current branch, so that a link leading
 * back up that branch stops the descent. sem_pastas_repetidas compares roots by the same identity
 * before any listing.
 */
#include "listagem.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "zn/texto.hpp"

namespace zn::tokens {
namespace {

struct FecharPasta {
  void operator()(DIR* d) const noexcept { ::closedir(d); }
};

using Identidade = std::pair<dev_t, ino_t>;

struct Listagem {
  const std::function<bool(std::string_view)>& filtro;
  std::vector<Listado> achados;
  std::vector<Identidade> ramo;  // the folders being listed, root first

  void pasta(const std::string& caminho) {
    const std::unique_ptr<DIR, FecharPasta> d(::opendir(caminho.c_str()));
    if (!d) return;
    const int fd = ::dirfd(d.get());
    struct stat st {};
    if (::fstat(fd, &st) != 0) return;
    const Identidade eu{st.st_dev, st.st_ino};
    // A folder already on the branch means a link loop; without this check the recursion would
    // never end.
    if (std::find(ramo.begin(), ramo.end(), eu) != ramo.end()) return;
    ramo.push_back(eu);
    while (const dirent* e = ::readdir(d.get())) {
      const std::string_view nome = e->d_name;
      if (nome == "." || nome == "..") continue;
      std::string filho = caminho;
      // Adds a separator only when one is missing, so root "/" with entry "a" gives "/a".
      if (!filho.empty() && filho.back() != '/') filho += '/';
      filho += nome;
      if (e_pasta(fd, *e)) {
        pasta(filho);
      } else if (utf8_valido(nome) && filtro(nome)) {
        achados.push_back(Listado{std::move(filho), instantaneo_em(fd, e->d_name)});
      }
    }
    // Popping means only ancestors block a folder, so one reached again through another branch is
    // listed again.
    ramo.pop_back();
  }

  static bool e_pasta(int pasta, const dirent& e) {
#ifdef DT_DIR
    // The entry's type saves a status call, except for links and file
    // systems that do not fill it in.
    if (e.d_type == DT_DIR) return true;
    if (e.d_type != DT_LNK && e.d_type != DT_UNKNOWN) return false;
#endif
    struct stat st {};
    // Flag 0 follows links, so a link to a folder is entered, and a dangling link fails here and
    // is judged by its name.
    return ::fstatat(pasta, e.d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
  }
};

}  // namespace

std::vector<std::filesystem::path> sem_pastas_repetidas(const std::vector<std::filesystem::path>& raizes) {
  std::vector<Identidade> vistas;
  std::vector<std::filesystem::path> r;
  for (const auto& raiz : raizes) {
    struct stat st {};
    // A root that cannot be stat'ed has no identity, so it is always kept.
    if (::stat(raiz.c_str(), &st) == 0) {
      const Identidade id{st.st_dev, st.st_ino};
      if (std::find(vistas.begin(), vistas.end(), id) != vistas.end()) continue;
      vistas.push_back(id);
    }
    r.push_back(raiz);
  }
  return r;
}

std::vector<Listado> listar_arquivos(const std::filesystem::path& raiz,
                                     const std::function<bool(std::string_view)>& filtro) {
  Listagem l{filtro, {}, {}};
  l.pasta(raiz.native());
  return std::move(l.achados);
}

}  // namespace zn::tokens
