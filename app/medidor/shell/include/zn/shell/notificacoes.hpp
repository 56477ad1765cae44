// Delivers the alerts of each refresh as desktop notifications, in order,
// on a thread of its own: posting can block for many seconds while the
// notification service does not answer, and the caller must not wait.
#pragma once

#include <functional>
#include <memory>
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
  // Drops what is still queued, with one log line, and returns at once when
  // nothing is being posted; a post in flight, which a notification service
  // that never answers keeps for 25 s, is waited for only briefly and then
  // left to end on its own, so quitting never waits for the service.
  ~Notificacoes();
  Notificacoes(const Notificacoes&) = delete;
  Notificacoes& operator=(const Notificacoes&) = delete;

  // Queues one notification per alert: the provider's name as the title and
  // the alert's text as the body. Nothing is retried: the core has already
  // recorded the alerts as sent. Any thread.
  void enviar(std::vector<Aviso> avisos);

  // What the posting thread shares with this object; it outlives the object
  // while a post is in flight.
  struct Fila;

 private:
  std::shared_ptr<Fila> fila_;
  std::thread thread_;  // last: starts once everything above exists
};

}  // namespace zn::shell
