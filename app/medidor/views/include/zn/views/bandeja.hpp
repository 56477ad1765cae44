// The tray icon: the image of Estado's icon, redrawn when the icon or the
// palette changes; a click asks for the popup, a right click shows a menu
// with the popup footer's actions (for trays that only show menus).
//
// Where a StatusNotifierItem host runs, the icon is the meter's own item
// (ItemSni: square icons and a text label); otherwise Qt's tray icon, which
// an XEmbed tray embeds as a wide image.
#pragma once

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include "zn/views/icone.hpp"
#include "zn/views/item_sni.hpp"

namespace zn::shell {
class Estado;
}

namespace zn::views {

class Bandeja : public QObject {
  Q_OBJECT

 public:
  explicit Bandeja(shell::Estado& estado, QObject* parent = nullptr);

  // Shows the icon: as the meter's own item when a StatusNotifierItem host
  // runs, else in Qt's tray icon.
  void mostrar();
  // The icon is the meter's own StatusNotifierItem.
  bool sni() const { return usaSni_; }
  // The image shown now, with its description (also the tooltip).
  const ImagemIcone& atual() const { return atual_; }
  QSystemTrayIcon& tray() { return tray_; }
  ItemSni& itemSni() { return sni_; }
  QMenu& menu() { return menu_; }

 signals:
  // The icon was clicked; `icone` is its rectangle on the screen, empty when
  // the tray does not tell.
  void popupPedido(const QRect& icone);
  void preferenciasPedidas();
  // A tray took the icon: one that started after the meter, or came back
  // after a restart.
  void bandejaApareceu();

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  void redesenhar();
  void alargar();
  // A StatusNotifierItem host appeared: the icon moves to the own item.
  void tentarSni();
  // The panel the icon sits on, as a palette to draw the icon in: the
  // XEmbed tray's own background (read off the screen at the icon's corner,
  // which the image leaves clear), the desktop's colour-scheme preference
  // for a StatusNotifierItem host, else the application's palette.
  QPalette paletaDoPainel();

  shell::Estado& estado_;
  QSystemTrayIcon tray_;
  QMenu menu_;
  ImagemIcone atual_;
  ItemSni sni_;
  bool usaSni_ = false;
};

}  // namespace zn::views
