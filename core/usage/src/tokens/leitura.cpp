#include "leitura.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zn::tokens {
namespace {

Erro erro_do_sistema(int codigo) {
  return Erro{std::strerror(codigo), {}, codigo};
}

}  // namespace

Resultado<Descritor> Descritor::abrir(const std::string& caminho) {
  // O_NONBLOCK so that a FIFO named like a log cannot hold the run in open();
  // anything but a regular file (a FIFO, a link to /dev/zero that would never
  // end) is refused below. Reads of a regular file ignore the flag.
  int fd;
  do {
    fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return erro_do_sistema(errno);
  Descritor arquivo(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return erro_do_sistema(errno);
  if (!S_ISREG(st.st_mode)) return Erro{"não é um arquivo regular", {}, EINVAL};
#ifdef POSIX_FADV_SEQUENTIAL
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
  return arquivo;
}

Descritor::~Descritor() {
  if (fd_ >= 0) ::close(fd_);
}

Resultado<Nada> Descritor::posicionar(std::int64_t offset) const {
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return erro_do_sistema(errno);
  return Nada{};
}

Resultado<std::uint64_t> ler_linhas(const Descritor& arquivo, std::optional<std::uint64_t> limite,
                                    BufferLinhas& buffer,
                                    const std::function<void(std::string_view)>& trecho) {
  std::vector<char>& b = buffer.dados;
  if (b.size() < 2 * kTrecho) b.resize(2 * kTrecho);
  std::size_t cheio = 0;
  std::uint64_t lido = 0;
  std::uint64_t entregue = 0;

  // Hands over every whole line held, when they make at least `minimo`
  // bytes, and keeps the unfinished one.
  const auto entregar = [&](std::size_t minimo) {
    const auto* ultimo = static_cast<const char*>(::memrchr(b.data(), '\n', cheio));
    if (ultimo == nullptr) return;
    const std::size_t completo = static_cast<std::size_t>(ultimo - b.data()) + 1;
    if (completo < minimo) return;
    trecho(std::string_view(b.data(), completo));
    entregue += completo;
    std::memmove(b.data(), b.data() + completo, cheio - completo);
    cheio -= completo;
  };

  for (;;) {
    // Only a single line longer than the buffer makes it grow.
    if (cheio == b.size()) b.resize(b.size() * 2);
    std::size_t quero = b.size() - cheio;
    if (limite) quero = static_cast<std::size_t>(std::min<std::uint64_t>(quero, *limite - lido));
    if (quero == 0) break;
    const ssize_t n = ::read(arquivo.fd(), b.data() + cheio, quero);
    if (n < 0) {
      if (errno == EINTR) continue;
      return erro_do_sistema(errno);
    }
    if (n == 0) break;
    cheio += static_cast<std::size_t>(n);
    lido += static_cast<std::uint64_t>(n);
    if (cheio >= kTrecho) entregar(kTrecho);
  }
  entregar(1);
  return entregue;
}

}  // namespace zn::tokens
