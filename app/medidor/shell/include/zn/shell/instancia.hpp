// One meter per user: the first start holds a lock file and listens on a
// local socket in the user's runtime folder (mode 0700, so only the user
// reaches it); a later start asks that meter to show its popup and ends,
// instead of a second icon and a second set of provider tools.
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

namespace zn::shell {

class Instancia : public QObject {
  Q_OBJECT

 public:
  // `pasta`: the user's runtime folder ($XDG_RUNTIME_DIR); the lock file and
  // the socket are "com.varnel.medidor.lock" and "com.varnel.medidor.sock"
  // in it. Takes the lock when no live process holds it (a lock left by a
  // process that died is taken over) and then listens.
  explicit Instancia(const QString& pasta, QObject* parent = nullptr);
  ~Instancia() override;

  // This process is the one meter.
  bool primeira() const { return servidor_ != nullptr; }

  // From a later start: asks the first meter to show its popup, waiting at
  // most `limite` for it to accept; false when it could not be reached.
  bool chamarPrimeira(std::chrono::milliseconds limite) const;

  // The user's runtime folder, from Qt (which checks its owner and mode).
  static QString pastaPadrao();

 signals:
  // A later start asked for the popup.
  void chamada();

 private:
  QString socket_;
  QLockFile trava_;
  std::unique_ptr<QLocalServer> servidor_;
};

}  // namespace zn::shell
