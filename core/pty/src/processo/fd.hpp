// Sole owner of a file descriptor, closed when the owner goes away.
#pragma once

#include <unistd.h>

#include <utility>

namespace zn::pty {

class Fd {
 public:
  Fd() noexcept = default;
  // Takes `fd`; a negative value means none.
  explicit Fd(int fd) noexcept : fd_(fd) {}
  ~Fd() { fechar(); }
  Fd(Fd&& outro) noexcept : fd_(std::exchange(outro.fd_, -1)) {}
  Fd& operator=(Fd&& outro) noexcept {
    if (this != &outro) {
      fechar();
      fd_ = std::exchange(outro.fd_, -1);
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;

  int get() const noexcept { return fd_; }
  explicit operator bool() const noexcept { return fd_ >= 0; }

  // close() is not retried after EINTR: on Linux the descriptor is gone either way.
  void fechar() noexcept {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  }

 private:
  int fd_ = -1;
};

}  // namespace zn::pty
