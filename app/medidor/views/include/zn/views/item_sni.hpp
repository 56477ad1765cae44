// The tray icon as a StatusNotifierItem of the meter's own on the session
// bus, for the hosts most current panels run (KDE Plasma, GNOME's
// AppIndicator extension, waybar, ...). Qt's own item hands such hosts the
// wide XEmbed image letterboxed into a square; this one publishes square
// icons drawn for their size, the text as the AppIndicator label beside the
// icon, and the product's name as its title.
#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "zn/views/icone.hpp"

namespace zn::views {

class AdaptadorSni;
class MenuDBus;

class ItemSni : public QObject {
  Q_OBJECT

 public:
  explicit ItemSni(QDBusConnection barramento = QDBusConnection::sessionBus(), QObject* parent = nullptr);
  ~ItemSni() override;

  // A StatusNotifierWatcher is on the bus and says a host shows its items.
  bool hospedeiroPresente() const;
  // Exports the item (once) and registers it with the watcher; false when
  // no watcher answers.
  bool registrar();
  bool registrado() const { return registrado_; }

  // The desktop's colour-scheme preference (the desktop portal's
  // "org.freedesktop.appearance" "color-scheme"): true for dark, false for
  // light, none when there is no portal or no preference. Asked once.
  std::optional<bool> preferenciaEscura();

  // What the item shows: `icones` (square, one per size), the `rotulo`
  // beside the icon (empty for none) and the tooltip `dica`. Hosts are told
  // of each change.
  void mostrar(const std::vector<ImagemIcone>& icones, const QString& rotulo, const QString& dica);

  // The menu hosts show on a right click, published with the item (hosts
  // without menus ask with ContextMenu instead: menuPedido). Call before
  // registrar(); `menu` must outlive this object.
  void definirMenu(QMenu& menu);

 signals:
  // Left click at `ponto` (screen coordinates, as the host gives them).
  void ativado(const QPoint& ponto);
  // Right click: the host asks the item for its menu at `ponto`.
  void menuPedido(const QPoint& ponto);
  // A watcher appeared on the bus (a panel started or restarted) or left it.
  void watcherMudou(bool presente);

 private slots:
  // The watcher's StatusNotifierHostRegistered signal (a host that starts
  // after its watcher, or with it).
  void hostRegistrado();

 private:
  friend class AdaptadorSni;

  QDBusConnection barramento_;
  QString servico_;
  QDBusServiceWatcher observador_;
  AdaptadorSni* adaptador_ = nullptr;  // owned by this object (Qt parent)
  MenuDBus* menu_ = nullptr;           // likewise
  bool exportado_ = false;
  bool preferenciaLida_ = false;
  std::optional<bool> preferenciaEscura_;
  bool registrado_ = false;
};

}  // namespace zn::views
