// A QMenu published over D-Bus as a com.canonical.dbusmenu object, the menu
// StatusNotifierItem hosts show on a right click. Flat: the menu's actions
// in order, separators included; a click runs the action.
#pragma once

#include <QObject>

class QMenu;

namespace zn::views {

class MenuDBus : public QObject {
  Q_OBJECT

 public:
  // `menu` must outlive this object; its aboutToShow runs before the host
  // reads the items, so texts and enabled states are current.
  explicit MenuDBus(QMenu& menu, QObject* parent = nullptr);

  QMenu& menu() const { return menu_; }

 private:
  QMenu& menu_;
};

}  // namespace zn::views
