// SIGTERM as a Qt signal on the thread that owns this object. The process's
// handler only writes one byte to a pipe that the event loop watches, so the
// work happens outside the signal handler. Only one may be active per
// process at a time; a second one stays inactive.
#pragma once

#include <QObject>
#include <csignal>

class QSocketNotifier;

namespace zn::shell {

class SinalTerm : public QObject {
  Q_OBJECT

 public:
  explicit SinalTerm(QObject* parent = nullptr);
  // Puts back the handling that was there before.
  ~SinalTerm() override;

  // The handler is installed and the pipe watched.
  bool ativo() const { return notificador_ != nullptr; }

 signals:
  // Once per wake-up, however many SIGTERMs arrived meanwhile.
  void recebido();

 private:
  void esvaziar();

  int leitura_ = -1;
  int escrita_ = -1;
  struct sigaction anterior_ {};
  QSocketNotifier* notificador_ = nullptr;
};

}  // namespace zn::shell
