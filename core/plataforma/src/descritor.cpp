#include "zn/descritor.hpp"

#include <unistd.h>

namespace zn {

void Descritor::fechar() noexcept {
  // Never retried on EINTR: on Linux the descriptor is released even then,
  // and a retry could close a descriptor another thread has just opened.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace zn
