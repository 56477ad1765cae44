// The terminal's Ctrl-C, a SIGTERM or a hang-up while zn-usage runs: the
// providers' tools live in sessions of their own, so the signal does not
// reach them. They are stopped first, then the process ends as the signal
// would have ended it.
#pragma once

#include <csignal>
#include <memory>
#include <mutex>
#include <thread>

#include "zn/descritor.hpp"

namespace zn {
class Medidor;
}

namespace zn::cli {

class ParadaPorSinal {
 public:
  // Blocks SIGINT, SIGTERM and SIGHUP in the calling thread, and so in every
  // thread it starts afterwards, and watches for them on a thread of its
  // own. Build it before any other thread exists.
  ParadaPorSinal();
  // Stops watching and puts the signal mask back; a signal that arrived
  // meanwhile then acts as usual.
  ~ParadaPorSinal();
  ParadaPorSinal(const ParadaPorSinal&) = delete;
  ParadaPorSinal& operator=(const ParadaPorSinal&) = delete;

  // The meter whose tools a signal stops (encerrar) before the process ends.
  void vigiar(std::shared_ptr<Medidor> medidor);

 private:
  void rodar();

  sigset_t sinais_{};
  sigset_t anterior_{};
  Descritor sinal_;  // signalfd of the three signals
  Descritor parar_;  // eventfd that ends the watcher
  std::mutex mu_;
  std::shared_ptr<Medidor> medidor_;
  std::thread vigia_;  // last: starts once everything above exists
};

}  // namespace zn::cli
