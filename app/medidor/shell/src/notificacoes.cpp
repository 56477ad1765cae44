#include "zn/shell/notificacoes.hpp"

#include "registro.hpp"
#include "zn/formato.hpp"
#include "zn/usage/alertas.hpp"

namespace zn::shell {

Notificacoes::Notificacoes()
    : Notificacoes(notificar, [](const std::string& linha) { escreverRegistro(linha); }) {}

Notificacoes::Notificacoes(Postar postar, Registrar registrar)
    : postar_(std::move(postar)), registrar_(std::move(registrar)), thread_([this] { rodar(); }) {}

Notificacoes::~Notificacoes() {
  {
    std::lock_guard lk(mu_);
    parar_ = true;
  }
  cv_.notify_one();
  thread_.join();
}

void Notificacoes::enviar(std::vector<Aviso> avisos) {
  if (avisos.empty()) return;
  {
    std::lock_guard lk(mu_);
    for (Aviso& a : avisos)
      fila_.push_back(std::move(a));
  }
  cv_.notify_one();
}

void Notificacoes::rodar() {
  for (;;) {
    Aviso a;
    {
      std::unique_lock lk(mu_);
      cv_.wait(lk, [this] { return parar_ || !fila_.empty(); });
      if (fila_.empty()) return;
      a = std::move(fila_.front());
      fila_.pop_front();
    }
    if (const auto erro = postar_(formato::nome(a.provedor), a.texto)) {
      registrar_(linhaDeRegistro("notificação não enviada: " + *erro));
    }
  }
}

}  // namespace zn::shell
