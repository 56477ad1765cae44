#include "listagem.hpp"

#include <dirent.h>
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
  std::vector<std::string> achados;
  std::vector<Identidade> ramo;  // the folders being listed, root first

  void pasta(const std::string& caminho) {
    const std::unique_ptr<DIR, FecharPasta> d(::opendir(caminho.c_str()));
    if (!d) return;
    struct stat st {};
    if (::fstat(::dirfd(d.get()), &st) != 0) return;
    const Identidade eu{st.st_dev, st.st_ino};
    if (std::find(ramo.begin(), ramo.end(), eu) != ramo.end()) return;
    ramo.push_back(eu);
    while (const dirent* e = ::readdir(d.get())) {
      const std::string_view nome = e->d_name;
      if (nome == "." || nome == "..") continue;
      std::string filho = caminho;
      if (!filho.empty() && filho.back() != '/') filho += '/';
      filho += nome;
      if (e_pasta(*e, filho)) {
        pasta(filho);
      } else if (utf8_valido(nome) && filtro(nome)) {
        achados.push_back(std::move(filho));
      }
    }
    ramo.pop_back();
  }

  static bool e_pasta(const dirent& e, const std::string& caminho) {
#ifdef DT_DIR
    // The entry's type saves a status call, except for links and file
    // systems that do not fill it in.
    if (e.d_type == DT_DIR) return true;
    if (e.d_type != DT_LNK && e.d_type != DT_UNKNOWN) return false;
#else
    (void)e;
#endif
    struct stat st {};
    return ::stat(caminho.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
};

}  // namespace

std::vector<std::string> listar_arquivos(const std::filesystem::path& raiz,
                                         const std::function<bool(std::string_view)>& filtro) {
  Listagem l{filtro, {}, {}};
  l.pasta(raiz.native());
  return std::move(l.achados);
}

}  // namespace zn::tokens
