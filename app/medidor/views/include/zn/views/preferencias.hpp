// The settings window: the four alerts with their thresholds, the refresh
// interval, the visible providers and opening at login. Every change goes
// straight into Estado, which saves it; there is no Save or Cancel.
#pragma once

#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "zn/ajustes/preferencias.hpp"
#include "zn/views/inicio_sessao.hpp"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QVBoxLayout;

namespace zn::shell {
class Estado;
}

namespace zn::views {

// A threshold as the field shows it: with 0 or 1 fraction digits in
// `locale`'s number format (87.5 is "87,5" where the comma is the decimal
// mark; 80 is "80").
QString textoDoLimite(double pct, const QLocale& locale);

// The threshold a typed text stands for, clamped to [minimo, maximo]; none
// when `locale`'s number format cannot read it.
std::optional<double> lerLimite(const QString& texto, const QLocale& locale, double minimo, double maximo);

class Preferencias : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kLargura = 380;

  Preferencias(shell::Estado& estado, std::unique_ptr<InicioSessao> inicio, QWidget* parent = nullptr);
  ~Preferencias() override;

  // The login error shown under the switch, if any.
  const std::optional<std::string>& erroLogin() const { return erroLogin_; }

 private:
  struct Linha;

  void montarAlertas(QVBoxLayout* col);
  void montarLeitura(QVBoxLayout* col);
  void montarProvedores(QVBoxLayout* col);
  void montarSessao(QVBoxLayout* col);
  // The alert of row `linha` (0 to 3), and setting it in Estado.
  ajustes::Alerta alerta(std::size_t linha) const;
  void gravarAlerta(std::size_t linha, ajustes::Alerta a);
  void mostrarAlertas();
  void mostrarIntervalo();
  void mostrarProvedores();
  void mudarProvedor(Provedor p, bool ligado);
  void mudarLogin(bool ligado);

  shell::Estado& estado_;
  std::unique_ptr<InicioSessao> inicio_;
  std::array<std::unique_ptr<Linha>, 4> linhas_;
  QLabel* rotuloIntervalo_ = nullptr;
  QSpinBox* intervalo_ = nullptr;
  std::array<QCheckBox*, 3> provedores_{};
  QCheckBox* login_ = nullptr;
  QLabel* erroRotulo_ = nullptr;
  std::optional<std::string> erroLogin_;
};

}  // namespace zn::views
