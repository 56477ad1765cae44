// The tray icon: the image of Estado's icon, redrawn when the icon or the
// palette changes; a click asks for the popup, a right click shows a menu
// with the popup footer's actions (for trays that only show menus).
#pragma once

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include "zn/views/icone.hpp"

namespace zn::shell {
class Estado;
}

namespace zn::views {

class Bandeja : public QObject {
  Q_OBJECT

 public:
  explicit Bandeja(shell::Estado& estado, QObject* parent = nullptr);

  void mostrar() {
    tray_.show();
    alargar();
  }
  // The image shown now, with its description (also the tooltip).
  const ImagemIcone& atual() const { return atual_; }
  QSystemTrayIcon& tray() { return tray_; }
  QMenu& menu() { return menu_; }

 signals:
  // The icon was clicked; `icone` is its rectangle on the screen, empty when
  // the tray does not tell.
  void popupPedido(const QRect& icone);
  void preferenciasPedidas();

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  void redesenhar();
  void alargar();

  shell::Estado& estado_;
  QSystemTrayIcon tray_;
  QMenu menu_;
  ImagemIcone atual_;
};

}  // namespace zn::views
