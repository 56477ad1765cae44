// Sole owner of a POSIX file descriptor: closed when the owner goes away.
#pragma once

#include <utility>

namespace zn {

class Descritor {
 public:
  Descritor() noexcept = default;
  // Takes ownership of `fd`; a negative value means no descriptor.
  explicit Descritor(int fd) noexcept : fd_(fd) {}
  ~Descritor() { fechar(); }

  Descritor(Descritor&& outro) noexcept : fd_(outro.soltar()) {}
  Descritor& operator=(Descritor&& outro) noexcept {
    if (this != &outro) {
      fechar();
      fd_ = outro.soltar();
    }
    return *this;
  }
  Descritor(const Descritor&) = delete;
  Descritor& operator=(const Descritor&) = delete;

  int get() const noexcept { return fd_; }
  explicit operator bool() const noexcept { return fd_ >= 0; }

  // Gives up ownership without closing.
  int soltar() noexcept { return std::exchange(fd_, -1); }

  // Closes now; errors from close() are ignored, the descriptor is gone either way.
  void fechar() noexcept;

 private:
  int fd_ = -1;
};

}  // namespace zn
