/*
 * Adapts the meter to the shell's `Nucleo` interface, which the shell's tests replace with a fake.
 * Each override forwards straight to the shared `Medidor` with its arguments unchanged.
 * `fabricaDoMedidor` returns the factory that builds a meter and wraps it in this adapter.
 */
#include "zn/shell/nucleo.hpp"

#include "zn/usage/medidor.hpp"

namespace zn::shell {
namespace {

class NucleoDoMedidor final : public Nucleo {
 public:
  explicit NucleoDoMedidor(std::shared_ptr<Medidor> m) : m_(std::move(m)) {}

  std::vector<Leitura> atualizar() override { return m_->atualizar(); }
  std::vector<Leitura> ultimas() override { return m_->ultimas(); }
  Icone icone() override { return m_->icone(); }
  std::vector<Aviso> avisos_novos() override { return m_->avisos_novos(); }
  void definir_prefs(Prefs prefs) override { m_->definir_prefs(std::move(prefs)); }
  std::optional<std::string> erro_banco() const override { return m_->erro_banco(); }
  void encerrar() override { m_->encerrar(); }
  std::vector<SerieUso> historico(std::int64_t desde, Provedor p) override { return m_->historico(desde, p); }
  std::vector<LinhaRelatorio> tokens_por_dia(Provedor p, unsigned dias) override {
    return m_->tokens_por_dia(p, dias);
  }

 private:
  std::shared_ptr<Medidor> m_;
};

}  // namespace

// The factory receives the database path, the probe folder and the starting preferences. The
// adapter keeps the meter alive through its shared pointer.
FabricaNucleo fabricaDoMedidor() {
  return [](const std::string& db, const std::string& pasta_sonda, Prefs prefs) -> std::shared_ptr<Nucleo> {
    return std::make_shared<NucleoDoMedidor>(Medidor::novo(db, pasta_sonda, std::move(prefs)));
  };
}

}  // namespace zn::shell
