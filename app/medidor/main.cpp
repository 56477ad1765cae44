// varnel-medidor: the desktop meter. A tray icon shows the worst usage in
// its band's colour; a click opens the popup with every provider's windows,
// whose menu opens the settings window. Refreshes run at start and on the
// chosen interval, alerts become desktop notifications, and SIGTERM ends
// the process with status 0 once the providers' tools are stopped.
#include <QApplication>
#include <QSystemTrayIcon>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

#include "zn/ajustes/caminhos.hpp"
#include "zn/ajustes/temporizador.hpp"
#include "zn/plataforma.hpp"
#include "zn/shell/estado.hpp"
#include "zn/shell/instancia.hpp"
#include "zn/shell/notificacoes.hpp"
#include "zn/views/bandeja.hpp"
#include "zn/views/popup.hpp"
#include "zn/views/preferencias.hpp"

namespace {

using namespace zn;

// Without a tray to live in, the popup becomes an ordinary window. A tray
// that starts a little after the meter (both started at login) is waited
// for; one that starts later still takes the popup back (Bandeja tells).
void semBandeja(views::Popup& popup, const views::Bandeja& bandeja) {
  QTimer::singleShot(5000, &popup, [&popup, &bandeja] {
    if (bandeja.sni() || QSystemTrayIcon::isSystemTrayAvailable()) return;
    std::fputs("VarnelMedidor: sem área de notificação: o medidor abre numa janela\n", stderr);
    popup.usarComoJanela(true);
    popup.show();
  });
}

// Brings the popup up for a second start of the meter: next to the icon
// when there is a tray, else as the window it has become.
void mostrarPopup(views::Popup& popup, views::Bandeja& bandeja) {
  std::fputs("VarnelMedidor: outro início do medidor pediu o popup\n", stderr);
  if (popup.isVisible()) {
    popup.raise();
    popup.activateWindow();
  } else if (!popup.comoJanela()) {
    popup.alternar(bandeja.tray().geometry());
  } else {
    popup.show();
    popup.raise();
    popup.activateWindow();
  }
}

// The user timer does this meter's job for users without a tray; with both,
// the providers are read twice as often and their tools driven by two
// processes at once.
void avisarSeHaTemporizador() {
  if (!ajustes::temporizadorAtivo(ajustes::pastaConfig())) return;
  std::fprintf(stderr,
               "VarnelMedidor: o temporizador %s está ativado e faz o mesmo que o medidor; desative-o com "
               "systemctl --user disable --now %s\n",
               ajustes::kTemporizador.data(), ajustes::kTemporizador.data());
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything is allocated: the probes' screens, made anew whenever a
  // tool restarts, then go back to the system when freed.
  plataforma::fixar_limiar_de_mapeamento();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("varnel-medidor"));
  QApplication::setApplicationDisplayName(QStringLiteral("Varnel Medidor"));
  QApplication::setDesktopFileName(QStringLiteral("com.varnel.medidor"));
  QApplication::setQuitOnLastWindowClosed(false);

  // A meter already running shows its popup instead; this start ends there,
  // before any provider tool is started.
  std::optional<shell::Instancia> instancia;
  if (const QString pasta = shell::Instancia::pastaPadrao(); !pasta.isEmpty()) {
    instancia.emplace(pasta);
    if (!instancia->primeira()) {
      const bool atendeu = instancia->chamarPrimeira(std::chrono::seconds(3));
      std::fputs(atendeu ? "VarnelMedidor: o medidor já está aberto: popup mostrado\n"
                         : "VarnelMedidor: o medidor já está aberto, mas não respondeu\n",
                 stderr);
      return atendeu ? 0 : 1;
    }
  }

  // Declared first so that it outlives the views: posting may block for
  // long, so it runs on a thread of its own and the views never wait for it.
  shell::Notificacoes notificacoes;
  auto opcoes = shell::Estado::opcoesPadrao();
  opcoes.enviar = [&notificacoes](std::vector<Aviso> avisos) { notificacoes.enviar(std::move(avisos)); };
  shell::Estado estado(std::move(opcoes));
  avisarSeHaTemporizador();

  views::Popup popup(estado);
  views::Bandeja bandeja(estado);
  std::unique_ptr<views::Preferencias> preferencias;
  auto abrirPreferencias = [&] {
    if (!preferencias) {
      preferencias = std::make_unique<views::Preferencias>(
          estado, std::make_unique<views::AutostartXdg>(ajustes::pastaConfig(),
                                                        QApplication::applicationFilePath().toStdString()));
    }
    preferencias->show();
    preferencias->raise();
    preferencias->activateWindow();
  };
  QObject::connect(&bandeja, &views::Bandeja::popupPedido, &popup, &views::Popup::alternar);
  QObject::connect(&bandeja, &views::Bandeja::preferenciasPedidas, &app, abrirPreferencias);
  QObject::connect(&popup, &views::Popup::preferenciasPedidas, &app, abrirPreferencias);
  QObject::connect(&popup, &views::Popup::sairPedido, &app, &QCoreApplication::quit, Qt::QueuedConnection);
  QObject::connect(&bandeja, &views::Bandeja::bandejaApareceu, &popup, [&popup] {
    if (!popup.comoJanela()) return;
    std::fputs("VarnelMedidor: área de notificação encontrada: o medidor volta ao ícone\n", stderr);
    popup.usarComoJanela(false);
  });
  if (instancia) {
    QObject::connect(&*instancia, &shell::Instancia::chamada, &popup,
                     [&popup, &bandeja] { mostrarPopup(popup, bandeja); });
  }

  bandeja.mostrar();
  if (!bandeja.sni() && !QSystemTrayIcon::isSystemTrayAvailable()) semBandeja(popup, bandeja);
  return QApplication::exec();
}
