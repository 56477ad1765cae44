// varnel-medidor: the desktop meter. Until its views exist it runs the
// shell's state headless: it refreshes at start and on its interval, posts
// the alerts, and ends on SIGTERM with status 0.
#include <QCoreApplication>

#include "zn/shell/estado.hpp"
#include "zn/shell/notificacoes.hpp"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("varnel-medidor");

  zn::shell::Notificacoes notificacoes;
  auto opcoes = zn::shell::Estado::opcoesPadrao();
  opcoes.enviar = [&notificacoes](std::vector<zn::Aviso> avisos) { notificacoes.enviar(std::move(avisos)); };
  zn::shell::Estado estado(std::move(opcoes));
  return QCoreApplication::exec();
}
