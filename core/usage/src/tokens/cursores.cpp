/*
 * Takes a file's size and millisecond mtime with fstatat, and decides from a stored cursor whether
 * and where reading resumes.
 */
#include "cursores.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace zn::tokens {

Resultado<Instantaneo> instantaneo(const std::string& caminho) {
  return instantaneo_em(AT_FDCWD, caminho.c_str());
}

Resultado<Instantaneo> instantaneo_em(int pasta, const char* nome) {
  struct stat st {};
  if (::fstatat(pasta, nome, &st, 0) != 0) return Erro{std::strerror(errno), {}, errno};
#ifdef __APPLE__
  const struct timespec m = st.st_mtimespec;
#else
  const struct timespec m = st.st_mtim;
#endif
  std::int64_t ms = 0;
  if (m.tv_sec < 0) return Erro{"data de modificação anterior a 1970", {}, EINVAL};
  // Seconds times 1000 must fit in int64; a huge tv_sec fails with EOVERFLOW instead of wrapping.
  if (__builtin_mul_overflow(static_cast<std::int64_t>(m.tv_sec), 1000, &ms)) {
    return Erro{"data de modificação fora do alcance", {}, EOVERFLOW};
  }
  // Nanoseconds are truncated to whole milliseconds: 5 s plus 1,999,999 ns gives 5001.
  return Instantaneo{static_cast<std::int64_t>(st.st_size), ms + m.tv_nsec / 1'000'000};
}

bool inalterado(const Cursor& cursor, const Instantaneo& agora) noexcept {
  return cursor.tamanho == agora.tamanho && cursor.mtime == agora.mtime;
}

std::int64_t offset_inicial(const std::optional<Cursor>& cursor, const Instantaneo& agora) noexcept {
  // A file now smaller than the offset, or with an older mtime than the cursor recorded, is
  // treated as new and read from 0.
  if (!cursor || agora.tamanho < cursor->offset || agora.mtime < cursor->mtime) return 0;
  return cursor->offset;
}

}  // namespace zn::tokens
