/*
 * Turns SIGTERM into a Qt signal with the self-pipe pattern. The handler only writes one byte to a
 * non-blocking pipe, and a QSocketNotifier on the read end runs `esvaziar` on the event loop.
 * `esvaziar` drains the pipe and emits `recebido`. A global atomic holds the pipe's write end, so
 * only one instance at a time can be active.
 */
#include "zn/shell/sinal_term.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>

namespace zn::shell {
namespace {

// The pipe's write end, for the handler; -1 while no SinalTerm is active.
std::atomic<int> g_escrita{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free atomic");

extern "C" void ao_sigterm(int) {
  // write may change errno, and the interrupted code could be reading errno at that moment.
  const int salvo = errno;
  const int fd = g_escrita.load();
  if (fd >= 0) {
    const char byte = 1;
    // A full pipe already holds a wake-up, so a failed write loses nothing.
    [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
  }
  errno = salvo;
}

}  // namespace

SinalTerm::SinalTerm(QObject* parent) : QObject(parent) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  int livre = -1;
  // A second instance finds the slot already taken, closes its own pipe and stays inactive.
  if (!g_escrita.compare_exchange_strong(livre, fds[1])) {
    ::close(fds[0]);
    ::close(fds[1]);
    return;
  }
  leitura_ = fds[0];
  escrita_ = fds[1];

  struct sigaction sa {};
  sa.sa_handler = ao_sigterm;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  // If installing the handler fails, the slot is released and the pipe closed, so a later instance
  // can try again.
  if (::sigaction(SIGTERM, &sa, &anterior_) != 0) {
    g_escrita.store(-1);
    ::close(leitura_);
    ::close(escrita_);
    leitura_ = escrita_ = -1;
    return;
  }
  notificador_ = new QSocketNotifier(leitura_, QSocketNotifier::Read, this);
  connect(notificador_, &QSocketNotifier::activated, this, &SinalTerm::esvaziar);
}

SinalTerm::~SinalTerm() {
  if (!ativo()) return;
  ::sigaction(SIGTERM, &anterior_, nullptr);
  g_escrita.store(-1);
  delete notificador_;
  ::close(leitura_);
  ::close(escrita_);
}

void SinalTerm::esvaziar() {
  char buf[64];
  // One notification can stand for several queued bytes, so the loop reads until the non-blocking
  // pipe is empty and then emits once.
  while (::read(leitura_, buf, sizeof buf) > 0) {
  }
  emit recebido();
}

}  // namespace zn::shell
