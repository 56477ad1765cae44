/*
 * Builds the meter's settings window: four alert rows with a switch and a threshold field, the
 * refresh interval, the visible providers and start-at-login. User input writes into the shared
 * Estado. Estado's change signals then call the mostrar* methods, which copy the state back into
 * the widgets under QSignalBlocker, so refilling a widget never writes again. textoDoLimite and
 * lerLimite format and parse thresholds in the locale's number format.
 */
#include "zn/views/preferencias.hpp"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "zn/formato.hpp"
#include "zn/shell/estado.hpp"
#include "zn/shell/lingua.hpp"
#include "zn/views/paleta.hpp"

namespace zn::views {
namespace {

using ajustes::Alerta;
using shell::Estado;
using shell::Textos;

QString q(const std::string& s) {
  return QString::fromStdString(s);
}

// A titled group under `col`; returns the column inside it.
QVBoxLayout* secao(QVBoxLayout* col, const std::string& titulo) {
  auto* grupo = new QGroupBox(q(titulo));
  col->addWidget(grupo);
  auto* dentro = new QVBoxLayout(grupo);
  dentro->setSpacing(6);
  return dentro;
}

}  // namespace

QString textoDoLimite(double pct, const QLocale& locale) {
  QLocale l = locale;
  l.setNumberOptions(QLocale::OmitGroupSeparator);
  // Rounded to one decimal, with the decimal shown only when it is not zero. Example: 80.0 gives
  // "80" and 82.46 gives "82.5", with the locale's decimal mark.
  const double v = std::round(pct * 10) / 10;
  return l.toString(v, 'f', v == std::trunc(v) ? 0 : 1);
}

std::optional<double> lerLimite(const QString& texto, const QLocale& locale, double minimo, double maximo) {
  bool ok = false;
  const double v = locale.toDouble(texto.trimmed(), &ok);
  // Unreadable, infinite or NaN text gives nothing. Otherwise the value is clamped. Example: range
  // 1–100 with "150" gives 100.
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return std::clamp(v, minimo, maximo);
}

// One alert row: its switch, its threshold field and the range it keeps to.
struct Preferencias::Linha {
  // rotulo is the switch's text. minimo and maximo bound what lerLimite accepts. The widgets are
  // owned by the window's layouts.
  std::string rotulo;
  double minimo;
  double maximo;
  QCheckBox* ligado = nullptr;
  QLineEdit* campo = nullptr;
};

// inicio may be null. The login switch then shows off, and toggling it does nothing.
Preferencias::Preferencias(Estado& estado, std::unique_ptr<InicioSessao> inicio, QWidget* parent)
    : QWidget(parent), estado_(estado), inicio_(std::move(inicio)) {
  setObjectName(QStringLiteral("preferencias"));
  setWindowTitle(q(Textos::t("Preferências do medidor", "Meter settings")));
  setFixedWidth(kLargura);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(12, 8, 12, 8);
  col->setSpacing(10);
  montarAlertas(col);
  montarLeitura(col);
  montarProvedores(col);
  montarSessao(col);
  col->addStretch();

  connect(&estado_, &Estado::semanal80Changed, this, &Preferencias::mostrarAlertas);
  connect(&estado_, &Estado::semanal95Changed, this, &Preferencias::mostrarAlertas);
  connect(&estado_, &Estado::ritmadaChanged, this, &Preferencias::mostrarAlertas);
  connect(&estado_, &Estado::cincoHChanged, this, &Preferencias::mostrarAlertas);
  connect(&estado_, &Estado::intervaloMinChanged, this, &Preferencias::mostrarIntervalo);
  connect(&estado_, &Estado::visiveisChanged, this, &Preferencias::mostrarProvedores);
}

Preferencias::~Preferencias() = default;

void Preferencias::montarAlertas(QVBoxLayout* col) {
  auto* grupo = secao(col, Textos::t("Alertas", "Alerts"));
  // The row index chooses the alert in alerta() and gravarAlerta(): 0 weekly 80, 1 weekly 95, 2
  // pace (50–300), 3 five hours. Rows 0 and 1 share a label and differ only by threshold.
  const std::array<Linha, 4> defs{{
      {Textos::t("Semanal em", "Weekly at"), 1, 100},
      {Textos::t("Semanal em", "Weekly at"), 1, 100},
      {Textos::t("Ritmada semanal acima de", "Weekly pace above"), 50, 300},
      {Textos::t("5 h em", "5 h at"), 1, 100},
  }};

  for (std::size_t i = 0; i < defs.size(); ++i) {
    linhas_[i] = std::make_unique<Linha>(defs[i]);
    Linha& l = *linhas_[i];
    auto* fila = new QHBoxLayout;
    l.ligado = new QCheckBox(q(l.rotulo));
    l.ligado->setObjectName(QStringLiteral("ligado-%1").arg(i));
    l.campo = new QLineEdit;
    l.campo->setObjectName(QStringLiteral("limite-%1").arg(i));
    l.campo->setFixedWidth(56);
    l.campo->setAlignment(Qt::AlignRight);
    fila->addWidget(l.ligado);
    fila->addStretch();
    fila->addWidget(l.campo);
    fila->addWidget(new QLabel(QStringLiteral("%")));
    grupo->addLayout(fila);

    connect(l.ligado, &QCheckBox::toggled, this, [this, i](bool ligado) {
      Alerta a = alerta(i);
      // The state is written only on a real change.
      if (a.ligado == ligado) return;
      a.ligado = ligado;
      gravarAlerta(i, a);
    });
    connect(l.campo, &QLineEdit::editingFinished, this, [this, i] {
      const Linha& linha = *linhas_[i];
      Alerta a = alerta(i);
      // Text the number format cannot read leaves the threshold as it was.
      if (const auto v = lerLimite(linha.campo->text(), QLocale(), linha.minimo, linha.maximo);
          v && *v != a.pct) {
        a.pct = *v;
        gravarAlerta(i, a);
      }
      // The field shows the stored value again only once it has lost focus or is empty (see
      // mostrarAlertas).
      mostrarAlertas();
    });
  }
  mostrarAlertas();
}

Alerta Preferencias::alerta(std::size_t linha) const {
  switch (linha) {
    case 0:
      return estado_.semanal80();
    case 1:
      return estado_.semanal95();
    case 2:
      return estado_.ritmada();
    // Index 3 and any larger index mean the five-hour alert.
    default:
      return estado_.cincoH();
  }
}

void Preferencias::gravarAlerta(std::size_t linha, Alerta a) {
  switch (linha) {
    case 0:
      return estado_.setSemanal80(a);
    case 1:
      return estado_.setSemanal95(a);
    case 2:
      return estado_.setRitmada(a);
    default:
      return estado_.setCincoH(a);
  }
}

void Preferencias::mostrarAlertas() {
  for (std::size_t i = 0; i < linhas_.size(); ++i) {
    const auto& l = linhas_[i];
    const Alerta a = alerta(i);
    const QSignalBlocker b(l->ligado);
    l->ligado->setChecked(a.ligado);
    // A switched-off alert's field is disabled. A field being typed into keeps its text unless it
    // is empty.
    l->campo->setEnabled(a.ligado);
    if (!l->campo->hasFocus() || l->campo->text().isEmpty())
      l->campo->setText(textoDoLimite(a.pct, QLocale()));
  }
}

void Preferencias::montarLeitura(QVBoxLayout* col) {
  auto* grupo = secao(col, Textos::t("Leitura", "Reading"));
  auto* fila = new QHBoxLayout;
  rotuloIntervalo_ = new QLabel;
  rotuloIntervalo_->setObjectName(QStringLiteral("rotuloIntervalo"));
  intervalo_ = new QSpinBox;
  intervalo_->setObjectName(QStringLiteral("intervalo"));
  intervalo_->setRange(ajustes::kIntervaloMinimo, ajustes::kIntervaloMaximo);
  intervalo_->setSingleStep(1);
  // Typing "12" would otherwise save 1 and then 12, restarting the refresh
  // loop twice: a typed value counts once editing ends (the arrows count at
  // once).
  intervalo_->setKeyboardTracking(false);
  fila->addWidget(rotuloIntervalo_);
  fila->addStretch();
  fila->addWidget(intervalo_);
  grupo->addLayout(fila);
  // The state is written only on a change. mostrarIntervalo sets the box under a blocker, so
  // refilling it does not write back.
  connect(intervalo_, &QSpinBox::valueChanged, this, [this](int n) {
    if (n != estado_.intervaloMin()) estado_.setIntervaloMin(n);
  });
  mostrarIntervalo();
}

void Preferencias::mostrarIntervalo() {
  const int n = estado_.intervaloMin();
  rotuloIntervalo_->setText(q(Textos::t("Atualizar a cada " + std::to_string(n) + " min",
                                        "Refresh every " + std::to_string(n) + " min")));
  const QSignalBlocker b(intervalo_);
  intervalo_->setValue(n);
}

void Preferencias::montarProvedores(QVBoxLayout* col) {
  auto* grupo = secao(col, Textos::t("Provedores visíveis", "Visible providers"));
  for (std::size_t i = 0; i < provedores_.size(); ++i) {
    // provedores_[i] belongs to kProvedores[i]. The object name uses the provider's text id.
    const Provedor p = kProvedores[i];
    provedores_[i] = new QCheckBox(q(formato::nome(p)));
    provedores_[i]->setObjectName(QStringLiteral("provedor-") + q(std::string(provedor_texto(p))));
    grupo->addWidget(provedores_[i]);
    connect(provedores_[i], &QCheckBox::toggled, this, [this, p](bool ligado) { mudarProvedor(p, ligado); });
  }
  mostrarProvedores();
}

void Preferencias::mostrarProvedores() {
  const auto& vis = estado_.visiveis();
  for (std::size_t i = 0; i < provedores_.size(); ++i) {
    const QSignalBlocker b(provedores_[i]);
    provedores_[i]->setChecked(std::find(vis.begin(), vis.end(), kProvedores[i]) != vis.end());
  }
}

void Preferencias::mudarProvedor(Provedor p, bool ligado) {
  std::vector<Provedor> novos;
  // The list is rebuilt in kProvedores order, and only p's membership changes. Example: visible
  // {a, c} with b switched on gives {a, b, c}.
  for (const Provedor x : kProvedores) {
    const bool estava =
        std::find(estado_.visiveis().begin(), estado_.visiveis().end(), x) != estado_.visiveis().end();
    if (x == p ? ligado : estava) novos.push_back(x);
  }
  estado_.setVisiveis(novos);  // saves once
}

void Preferencias::montarSessao(QVBoxLayout* col) {
  auto* grupo = secao(col, Textos::t("Sessão", "Login"));
  login_ = new QCheckBox(q(Textos::t("Abrir ao iniciar sessão", "Open at login")));
  login_->setObjectName(QStringLiteral("login"));
  login_->setChecked(inicio_ && inicio_->ativo());
  grupo->addWidget(login_);
  erroRotulo_ = new QLabel;
  erroRotulo_->setObjectName(QStringLiteral("erroLogin"));
  erroRotulo_->setFont(fonte(Estilo::caption));
  erroRotulo_->setWordWrap(true);
  erroRotulo_->hide();
  grupo->addWidget(erroRotulo_);
  connect(login_, &QCheckBox::toggled, this, &Preferencias::mudarLogin);
}

void Preferencias::mudarLogin(bool ligado) {
  if (!inicio_) return;
  // registrar and desregistrar return an error message, or nothing on success.
  erroLogin_ = ligado ? inicio_->registrar() : inicio_->desregistrar();
  {
    // The switch shows what the platform reports, whatever was asked.
    const QSignalBlocker b(login_);
    login_->setChecked(inicio_->ativo());
  }
  // The error label shows only while a message is held, in the palette's red.
  erroRotulo_->setVisible(erroLogin_.has_value());
  if (!erroLogin_) return;
  erroRotulo_->setText(q(*erroLogin_));
  QPalette p = erroRotulo_->palette();
  p.setColor(QPalette::WindowText, paraTexto(resolver(shell::Cores::vermelho, palette()), palette()));
  erroRotulo_->setPalette(p);
}

}  // namespace zn::views
