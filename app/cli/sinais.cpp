/*
 * Turns SIGINT, SIGTERM and SIGHUP into reads on a signalfd that one thread watches. When a signal
 * arrives, that thread stops the watched meter's tools, then ends the process by the same signal.
 * vigiar hands over the meter under the mutex the watcher reads it with. The destructor wakes the
 * watcher through the eventfd, joins it, and restores the earlier mask.
 */
#include "sinais.hpp"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "zn/usage/medidor.hpp"

namespace zn::cli {

ParadaPorSinal::ParadaPorSinal() {
  sigemptyset(&sinais_);
  for (const int s : {SIGINT, SIGTERM, SIGHUP})
    sigaddset(&sinais_, s);
  pthread_sigmask(SIG_BLOCK, &sinais_, &anterior_);
  sinal_ = Descritor(::signalfd(-1, &sinais_, SFD_CLOEXEC));
  parar_ = Descritor(::eventfd(0, EFD_CLOEXEC));
  if (!sinal_ || !parar_) {
    // Without a watcher the signals keep their usual effect.
    pthread_sigmask(SIG_SETMASK, &anterior_, nullptr);
    return;
  }
  // Started only after both descriptors exist, because rodar polls them at once.
  vigia_ = std::thread([this] { rodar(); });
}

ParadaPorSinal::~ParadaPorSinal() {
  if (vigia_.joinable()) {
    const std::uint64_t um = 1;
    [[maybe_unused]] const ssize_t n = ::write(parar_.get(), &um, sizeof um);
    vigia_.join();
    pthread_sigmask(SIG_SETMASK, &anterior_, nullptr);
  }
}

void ParadaPorSinal::vigiar(std::shared_ptr<Medidor> medidor) {
  std::lock_guard lk(mu_);
  medidor_ = std::move(medidor);
}

void ParadaPorSinal::rodar() {
  pollfd fds[2] = {{sinal_.get(), POLLIN, 0}, {parar_.get(), POLLIN, 0}};
  signalfd_siginfo info{};
  for (;;) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Checked before the signal, so the destructor's wake-up ends the watcher even when a signal
    // is pending too.
    if (fds[1].revents != 0) return;
    if (::read(sinal_.get(), &info, sizeof info) == static_cast<ssize_t>(sizeof info)) break;
  }
  std::shared_ptr<Medidor> medidor;
  {
    std::lock_guard lk(mu_);
    medidor = medidor_;
  }
  if (medidor) medidor->encerrar();

  // Ends the process by the same signal, with its default action, so that
  // the caller (a shell, a service manager) sees what happened.
  const int sinal = static_cast<int>(info.ssi_signo);
  std::signal(sinal, SIG_DFL);
  sigset_t so;
  sigemptyset(&so);
  sigaddset(&so, sinal);
  // The signal is blocked in this thread as well; unblocking it lets raise deliver it with the
  // default action. _exit runs only if the process outlives raise, giving the shell's 128 + n
  // code: SIGINT (2) gives 130.
  pthread_sigmask(SIG_UNBLOCK, &so, nullptr);
  ::raise(sinal);
  ::_exit(128 + sinal);
}

}  // namespace zn::cli
