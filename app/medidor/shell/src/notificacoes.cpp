/*
 * Posts alerts on a background thread so the caller never waits for the notifier. `enviar` appends
 * alerts to a shared queue under the mutex and wakes the thread. `Fila::rodar` takes one alert at
 * a time and posts it with the lock released, logging any error the post returns. The destructor
 * sets the stop flag, discards and logs whatever is still queued, then waits a bounded time for
 * the thread to leave the loop.
 */
#include "zn/shell/notificacoes.hpp"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "registro.hpp"
#include "zn/formato.hpp"
#include "zn/usage/alertas.hpp"

namespace zn::shell {
namespace {

// How long the destructor waits for a post in flight before leaving it.
constexpr auto kEsperaAoSair = std::chrono::milliseconds(500);

}  // namespace

struct Notificacoes::Fila {
  Fila(Postar p, Registrar r) : postar(std::move(p)), registrar(std::move(r)) {}

  const Postar postar;
  const Registrar registrar;
  std::mutex mu;
  std::condition_variable cv;
  std::deque<Aviso> avisos;
  bool parar = false;
  bool terminou = false;  // the thread has left rodar()

  void rodar();
};

void Notificacoes::Fila::rodar() {
  for (;;) {
    Aviso a;
    {
      std::unique_lock lk(mu);
      cv.wait(lk, [this] { return parar || !avisos.empty(); });
      // Stopping takes precedence over pending alerts, so nothing queued is posted once `parar` is
      // set.
      if (parar) break;
      a = std::move(avisos.front());
      avisos.pop_front();
    }
    // The post runs outside the lock, so `enviar` and the destructor can take the mutex while a
    // slow post is in progress.
    if (const auto erro = postar(formato::nome(a.provedor), a.texto)) {
      registrar(linhaDeRegistro("notificação não enviada: " + *erro));
    }
  }
  std::lock_guard lk(mu);
  terminou = true;
  cv.notify_all();
}

Notificacoes::Notificacoes()
    : Notificacoes(notificar, [](const std::string& linha) { escreverRegistro(linha); }) {}

Notificacoes::Notificacoes(Postar postar, Registrar registrar)
    : fila_(std::make_shared<Fila>(std::move(postar), std::move(registrar))),
      thread_([fila = fila_] { fila->rodar(); }) {}

Notificacoes::~Notificacoes() {
  std::size_t descartados;
  bool terminou;
  {
    std::unique_lock lk(fila_->mu);
    fila_->parar = true;
    descartados = fila_->avisos.size();
    fila_->avisos.clear();
    fila_->cv.notify_all();
    // wait_for returns the predicate's value, so `terminou` is false only when the thread is still
    // inside a post after 500 ms.
    terminou = fila_->cv.wait_for(lk, kEsperaAoSair, [this] { return fila_->terminou; });
  }
  // Already recorded as sent by the core: they are not posted later either.
  if (descartados > 0) {
    fila_->registrar(linhaDeRegistro(
        std::to_string(descartados) +
        (descartados == 1 ? " aviso na fila descartado" : " avisos na fila descartados") + " ao sair"));
  }
  if (terminou) {
    thread_.join();
  } else {
    thread_.detach();  // it holds the queue's state and ends with the post
  }
}

void Notificacoes::enviar(std::vector<Aviso> avisos) {
  if (avisos.empty()) return;
  {
    std::lock_guard lk(fila_->mu);
    for (Aviso& a : avisos)
      fila_->avisos.push_back(std::move(a));
  }
  fila_->cv.notify_one();
}

}  // namespace zn::shell
