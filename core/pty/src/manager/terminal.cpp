/*
 * Opens a pseudo-terminal master, unlocks its terminal side, fetches that side's path and sets the
 * window size, so a child that opens the path sees the size from its start.
 */
#include "terminal.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <cerrno>

#include "../processo/filho.hpp"

namespace zn::pty {

Resultado<Terminal> abrir_terminal(std::uint16_t linhas, std::uint16_t colunas) {
  // Close-on-exec from the start: another thread may be spawning a child.
  Descritor master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!master) return erro_do_sistema("abrir pty", errno);
  // Both calls are required before the terminal side can be opened.
  if (::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0)
    return erro_do_sistema("abrir pty", errno);
  char nome[128];
  // ptsname_r returns the error number instead of setting errno.
  if (const int e = ::ptsname_r(master.get(), nome, sizeof nome); e != 0)
    return erro_do_sistema("abrir pty", e);
  winsize tamanho{};
  tamanho.ws_row = linhas;
  tamanho.ws_col = colunas;
  if (::ioctl(master.get(), TIOCSWINSZ, &tamanho) != 0) return erro_do_sistema("abrir pty", errno);
  return Terminal{std::move(master), nome};
}

}  // namespace zn::pty
