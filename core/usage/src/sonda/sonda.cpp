// Least behaviour of a probe until the terminal sessions exist: it never
// starts the tool and every reading ends in tempoEsgotado.
#include "zn/usage/sonda.hpp"

#include <atomic>

namespace zn {

struct Sonda::Impl {
  Provedor provedor;
  plataforma::Comando comando;
  std::filesystem::path pasta;
  std::string rotulo;
  std::atomic<bool> encerrada{false};
};

Sonda::Sonda(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Sonda::~Sonda() = default;

std::shared_ptr<Sonda> Sonda::nova_com_rotulo(Provedor provedor, plataforma::Comando comando,
                                              std::filesystem::path pasta, std::string rotulo) {
  auto impl = std::make_unique<Impl>();
  impl->provedor = provedor;
  impl->comando = std::move(comando);
  impl->pasta = std::move(pasta);
  impl->rotulo = std::move(rotulo);
  return std::shared_ptr<Sonda>(new Sonda(std::move(impl)));
}

LeituraSonda Sonda::ler(std::chrono::milliseconds) {
  return EstadoLeitura::tempoEsgotado();
}

void Sonda::encerrar() {
  impl_->encerrada.store(true);
}

}  // namespace zn
