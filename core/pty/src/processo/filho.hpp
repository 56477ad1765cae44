// A child process started by posix_spawn, reaped on every path.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "zn/resultado.hpp"

namespace zn::pty {

// How to start a child: the program is a path (no PATH search), the
// environment is complete ("NAME=value" entries).
struct Lancamento {
  std::string programa;
  std::vector<std::string> args;  // without the program itself
  std::vector<std::string> ambiente;
  std::string pasta;  // working folder; empty keeps the parent's
};

// Shared by whoever may kill the child and the one thread that waits for it.
// Killing is safe at any time: signals go out only while the child is not yet
// reaped, so its id (and its group's) cannot belong to another process.
class Filho {
 public:
  // In a new session on the terminal at `terminal`, which becomes its
  // controlling terminal and its standard input, output and error.
  static Resultado<std::shared_ptr<Filho>> no_terminal(const Lancamento& l, const std::string& terminal);

  // In its own process group, standard input and error on /dev/null, standard
  // output on `saida`.
  static Resultado<std::shared_ptr<Filho>> com_saida(const Lancamento& l, int saida);

  explicit Filho(pid_t pid) noexcept : pid_(pid) {}
  // Kills and reaps the child if nobody waited for it.
  ~Filho();
  Filho(const Filho&) = delete;
  Filho& operator=(const Filho&) = delete;

  pid_t pid() const noexcept { return pid_; }

  // SIGKILL to the child's process group, then to the child.
  void matar() noexcept;

  // Blocks until the child has ended and reaps it. The exit status, 128 plus
  // the signal number when a signal ended it, or 1 when waiting failed.
  std::uint32_t esperar() noexcept;

 private:
  const pid_t pid_;
  std::mutex mutex_;  // guards colhido_: reaping and killing exclude each other
  bool colhido_ = false;
  std::uint32_t codigo_ = 1;
};

// The application's environment, "NAME=value" entries in order.
std::vector<std::string> ambiente_da_aplicacao();

// An error carrying the operating system's message for `e`.
Erro erro_do_sistema(std::string contexto, int e);

}  // namespace zn::pty
