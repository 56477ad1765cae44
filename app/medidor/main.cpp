// varnel-medidor: the desktop meter. A tray icon shows the worst usage in
// its band's colour; a click opens the popup with every provider's windows,
// whose menu opens the settings window. Refreshes run at start and on the
// chosen interval, alerts become desktop notifications, and SIGTERM ends
// the process with status 0 once the providers' tools are stopped.
#include <QApplication>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "zn/ajustes/caminhos.hpp"
#include "zn/ajustes/temporizador.hpp"
#include "zn/plataforma.hpp"
#include "zn/shell/estado.hpp"
#include "zn/shell/notificacoes.hpp"
#include "zn/views/bandeja.hpp"
#include "zn/views/popup.hpp"
#include "zn/views/preferencias.hpp"

namespace {

using namespace zn;

// Without a tray to live in, the popup becomes an ordinary window, and
// closing it ends the meter. A tray that starts a little after the meter
// (both started at login) is waited for.
void semBandeja(views::Popup& popup) {
  QTimer::singleShot(5000, &popup, [&popup] {
    if (QSystemTrayIcon::isSystemTrayAvailable()) return;
    std::fputs("VarnelMedidor: sem área de notificação: o medidor abre numa janela\n", stderr);
    QApplication::setQuitOnLastWindowClosed(true);
    popup.setWindowFlags(Qt::Window);
    popup.setWindowTitle(QStringLiteral("Varnel Medidor"));
    popup.show();
  });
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

  bandeja.mostrar();
  if (!QSystemTrayIcon::isSystemTrayAvailable()) semBandeja(popup);
  return QApplication::exec();
}
