#include "zn/shell/instancia.hpp"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include "registro.hpp"

namespace zn::shell {
namespace {

constexpr char kPedido[] = "mostrar\n";

}  // namespace

Instancia::Instancia(const QString& pasta, QObject* parent)
    : QObject(parent),
      socket_(QDir(pasta).filePath(QStringLiteral("com.varnel.medidor.sock"))),
      trava_(QDir(pasta).filePath(QStringLiteral("com.varnel.medidor.lock"))) {
  // Held for the whole run: only a lock whose process is gone is stale,
  // never one that is merely old.
  trava_.setStaleLockTime(0);
  if (!trava_.tryLock(0)) return;

  auto servidor = std::make_unique<QLocalServer>();
  servidor->setSocketOptions(QLocalServer::UserAccessOption);
  // A socket file left by a meter that died would refuse the listen.
  QLocalServer::removeServer(socket_);
  if (!servidor->listen(socket_)) {
    registrar("não consegui escutar em " + socket_.toStdString() + ": " +
              servidor->errorString().toStdString());
  }
  connect(servidor.get(), &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* s = servidor_->nextPendingConnection()) {
      connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
      connect(s, &QLocalSocket::readyRead, this, [this, s] {
        while (s->canReadLine()) {
          if (s->readLine() == kPedido) emit chamada();
        }
      });
    }
  });
  servidor_ = std::move(servidor);
}

Instancia::~Instancia() {
  if (servidor_) servidor_->close();
}

bool Instancia::chamarPrimeira(std::chrono::milliseconds limite) const {
  QElapsedTimer relogio;
  relogio.start();
  // The first meter takes the lock just before it listens: a start that
  // comes in between retries until it does.
  for (;;) {
    QLocalSocket s;
    s.connectToServer(socket_);
    if (s.waitForConnected(static_cast<int>(limite.count()))) {
      s.write(kPedido);
      const bool enviado = s.waitForBytesWritten(static_cast<int>(limite.count()));
      s.disconnectFromServer();
      return enviado;
    }
    if (relogio.elapsed() >= limite.count()) return false;
    QThread::msleep(50);
  }
}

QString Instancia::pastaPadrao() {
  return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

}  // namespace zn::shell
