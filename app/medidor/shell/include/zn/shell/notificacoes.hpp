// Delivers the alerts of each refresh as desktop notifications, in order,
// on a thread of its own: posting can block for many seconds while the
// notification service does not answer, and the caller must not wait.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "zn/usage/tipos.hpp"

namespace zn::shell {

class Notificacoes {
 public:
  // Posts one notification: none on success, else what went wrong.
  using Postar =
      std::function<std::optional<std::string>(const std::string& titulo, const std::string& corpo)>;
  // Receives the log line of an undelivered notification,
  // "VarnelMedidor: notificação não enviada: {erro}".
  using Registrar = std::function<void(const std::string& linha)>;

  // By default the core's notificar, and failures on standard error.
  Notificacoes();
  Notificacoes(Postar postar, Registrar registrar);
  // Delivers what is still queued, then stops the thread.
  ~Notificacoes();
  Notificacoes(const Notificacoes&) = delete;
  Notificacoes& operator=(const Notificacoes&) = delete;

  // Queues one notification per alert: the provider's name as the title and
  // the alert's text as the body. Nothing is retried: the core has already
  // recorded the alerts as sent. Any thread.
  void enviar(std::vector<Aviso> avisos);

 private:
  void rodar();

  Postar postar_;
  Registrar registrar_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Aviso> fila_;
  bool parar_ = false;
  std::thread thread_;  // last: starts once everything above exists
};

}  // namespace zn::shell
