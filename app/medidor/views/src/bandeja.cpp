#include "zn/views/bandeja.hpp"

#include <QApplication>
#include <QEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cmath>

#include "zn/shell/estado.hpp"
#include "zn/shell/lingua.hpp"
#include "zn/views/paleta.hpp"
#include "zn/views/popup.hpp"

namespace zn::views {

Bandeja::Bandeja(shell::Estado& estado, QObject* parent) : QObject(parent), estado_(estado) {
  auto* atualizar = menu_.addAction(QString());
  connect(atualizar, &QAction::triggered, &estado_, &shell::Estado::atualizar);
  connect(&menu_, &QMenu::aboutToShow, this, [this, atualizar] {
    atualizar->setText(QString::fromStdString(shell::Textos::t("Atualizar", "Refresh")));
    atualizar->setEnabled(!estado_.lendo());
  });
  menu_.addSeparator();
  preencherMenu(menu_, estado_, [this] { emit preferenciasPedidas(); });
  tray_.setContextMenu(&menu_);
  sni_.definirMenu(menu_);

  connect(&tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason motivo) {
    if (motivo == QSystemTrayIcon::Trigger) emit popupPedido(tray_.geometry());
  });
  // The host tells only where the click was: the icon is taken to be the
  // usual 24 pixels around it, so the popup opens beside the panel rather
  // than over it.
  connect(&sni_, &ItemSni::ativado, this,
          [this](const QPoint& ponto) { emit popupPedido(QRect(ponto - QPoint(12, 12), QSize(24, 24))); });
  connect(&sni_, &ItemSni::menuPedido, this, [this](const QPoint& ponto) { menu_.popup(ponto); });
  connect(&sni_, &ItemSni::watcherMudou, this, [this](bool presente) {
    if (presente) tentarSni();
  });
  connect(&estado_, &shell::Estado::iconeChanged, this, &Bandeja::redesenhar);
  // The band colours depend on the palette: redraw when it changes.
  qApp->installEventFilter(this);
  redesenhar();
}

void Bandeja::mostrar() {
  tentarSni();
  if (usaSni_) return;
  tray_.show();
  alargar();
}

void Bandeja::tentarSni() {
  if (!sni_.hospedeiroPresente() || !sni_.registrar()) return;
  usaSni_ = true;
  tray_.hide();
  redesenhar();
  emit bandejaApareceu();
}

bool Bandeja::eventFilter(QObject* objeto, QEvent* evento) {
  if (objeto == qApp && evento->type() == QEvent::ApplicationPaletteChange) redesenhar();
  // Qt makes a new window for the icon whenever an XEmbed tray takes it (a
  // tray that starts late or restarts), and the tray sizes it as a square:
  // it is widened and redrawn at once, not at the next refresh.
  if (evento->type() == QEvent::Show && objeto->objectName() == QLatin1String("QSystemTrayIconSys")) {
    QTimer::singleShot(0, this, [this] {
      redesenhar();
      emit bandejaApareceu();
    });
    // Drawn again once the tray has painted its background, which the
    // colours are chosen for.
    QTimer::singleShot(1000, this, &Bandeja::redesenhar);
  }
  return QObject::eventFilter(objeto, evento);
}

void Bandeja::alargar() {
  // An XEmbed tray gives each icon a square and Qt paints the icon into it,
  // which would shrink the text to a few pixels. Qt's window for the icon
  // is a plain top-level widget, and the tray hosts honour a wider one, so
  // it is given the image's proportions at the tray's height.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() != QLatin1String("QSystemTrayIconSys")) continue;
    const int altura = std::max(w->height(), kAlturaIcone);
    const QSizeF logico = atual_.imagem.deviceIndependentSize();
    const int largura =
        std::max(altura, static_cast<int>(std::ceil(altura * logico.width() / logico.height())));
    w->setMinimumSize(largura, altura);
    w->resize(largura, altura);
  }
}

QPalette Bandeja::paletaDoPainel() {
  std::optional<QColor> fundo;
  if (usaSni_) {
    if (const auto escura = sni_.preferenciaEscura())
      fundo = *escura ? QColor(0x30, 0x30, 0x30) : QColor(0xf0, 0xf0, 0xf0);
  } else if (tray_.isVisible() && tray_.geometry().isValid()) {
    const QRect g = tray_.geometry();
    if (QScreen* tela = QGuiApplication::screenAt(g.center())) {
      const QImage canto = tela->grabWindow(0, g.x(), g.y(), 1, 1).toImage();
      if (!canto.isNull()) fundo = canto.pixelColor(0, 0);
    }
  }
  if (!fundo) return QApplication::palette();
  QPalette p(*fundo);
  const bool escuro = aparenciaDe(p) == shell::Aparencia::escura;
  p.setColor(QPalette::WindowText, escuro ? QColor(0xf0, 0xf0, 0xf0) : QColor(0x20, 0x20, 0x20));
  return p;
}

void Bandeja::redesenhar() {
  const QPalette painel = paletaDoPainel();
  atual_ = imagemDoIcone(estado_.icone(), painel, qApp->devicePixelRatio());
  tray_.setIcon(QIcon(QPixmap::fromImage(atual_.imagem)));
  tray_.setToolTip(atual_.descricao);
  alargar();
  if (usaSni_) {
    const Icone& icone = estado_.icone();
    sni_.mostrar(quadradosDoIcone(icone, painel),
                 icone.texto ? QString::fromStdString(*icone.texto) : QString(), atual_.descricao);
  }
}

}  // namespace zn::views
