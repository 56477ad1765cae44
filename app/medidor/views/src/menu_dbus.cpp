/*
 * Exposes a QMenu's actions as a flat com.canonical.dbusmenu tree: id 0 is the root and the action
 * at position i has id i + 1. AdaptadorMenuDBus reads the menu's actions again on every host call,
 * so ids follow the menu's current order. Clicks are forwarded to QAction::trigger. The two
 * structures and their operators carry the layout and the group properties across the bus.
 */
#include "menu_dbus.hpp"

#include <QAction>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QMenu>

namespace zn::views {

// One item of the layout: its id, its properties and its children.
struct ItemMenuDBus {
  int id = 0;
  QVariantMap propriedades;
  QList<ItemMenuDBus> filhos;
};

// An id with its properties, for GetGroupProperties.
struct PropriedadesDBus {
  int id = 0;
  QVariantMap propriedades;
};
using ListaPropriedadesDBus = QList<PropriedadesDBus>;

// Declared ahead of the metatype macros and defined after them, because the body wraps children
// with QVariant::fromValue, which needs the declared metatype.
QDBusArgument& operator<<(QDBusArgument& a, const ItemMenuDBus& item);
const QDBusArgument& operator>>(const QDBusArgument& a, ItemMenuDBus& item);

}  // namespace zn::views

Q_DECLARE_METATYPE(zn::views::ItemMenuDBus)
Q_DECLARE_METATYPE(zn::views::PropriedadesDBus)

namespace zn::views {

// Marshals as (ia{sv}av), with each child sent as a variant that holds its own structure.
QDBusArgument& operator<<(QDBusArgument& a, const ItemMenuDBus& item) {
  a.beginStructure();
  a << item.id << item.propriedades;
  // The element type is given explicitly so an item with no children still marshals as an empty
  // av.
  a.beginArray(QMetaType::fromType<QDBusVariant>());
  for (const ItemMenuDBus& f : item.filhos)
    a << QDBusVariant(QVariant::fromValue(f));
  a.endArray();
  a.endStructure();
  return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, ItemMenuDBus& item) {
  // Only ever sent; read back as its id and properties.
  a.beginStructure();
  a >> item.id >> item.propriedades;
  a.beginArray();
  while (!a.atEnd()) {
    QDBusVariant v;
    a >> v;
  }
  a.endArray();
  a.endStructure();
  return a;
}
QDBusArgument& operator<<(QDBusArgument& a, const PropriedadesDBus& p) {
  a.beginStructure();
  a << p.id << p.propriedades;
  a.endStructure();
  return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, PropriedadesDBus& p) {
  a.beginStructure();
  a >> p.id >> p.propriedades;
  a.endStructure();
  return a;
}

namespace {

// The properties of action `i` (ids are positions from 1; 0 is the root).
QVariantMap propriedadesDe(const QAction& acao) {
  QVariantMap p;
  // A separator carries only its type; other actions carry label, enabled and visible.
  if (acao.isSeparator()) {
    p.insert(QStringLiteral("type"), QStringLiteral("separator"));
    return p;
  }
  p.insert(QStringLiteral("label"), acao.text());
  p.insert(QStringLiteral("enabled"), acao.isEnabled());
  p.insert(QStringLiteral("visible"), acao.isVisible());
  return p;
}

}  // namespace

class AdaptadorMenuDBus : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
  Q_PROPERTY(uint Version READ versao)
  Q_PROPERTY(QString TextDirection READ direcao)
  Q_PROPERTY(QString Status READ situacao)
  Q_PROPERTY(QStringList IconThemePath READ temas)

 public:
  explicit AdaptadorMenuDBus(MenuDBus* menu) : QDBusAbstractAdaptor(menu), menu_(menu) {}

  uint versao() const { return 3; }
  QString direcao() const { return QStringLiteral("ltr"); }
  QString situacao() const { return QStringLiteral("normal"); }
  QStringList temas() const { return {}; }

 public slots:
  // The type is spelt in full: QtDBus matches it by the name moc records.
  uint GetLayout(int pai, int, const QStringList&, zn::views::ItemMenuDBus& layout) {
    QMenu& m = menu_->menu();
    // aboutToShow is emitted before the actions are read, so its handlers can update texts and
    // enabled states first.
    emit m.aboutToShow();
    layout.id = pai;
    layout.propriedades.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    // Only the root has children; any other parent id comes back with no children.
    if (pai == 0) {
      const auto acoes = m.actions();
      for (int i = 0; i < acoes.size(); ++i)
        layout.filhos.push_back({i + 1, propriedadesDe(*acoes[i]), {}});
    }
    return revisao_;
  }

  ListaPropriedadesDBus GetGroupProperties(const QList<int>& ids, const QStringList&) {
    ListaPropriedadesDBus r;
    const auto acoes = menu_->menu().actions();
    for (const int id : ids)
      if (id >= 1 && id <= acoes.size()) r.push_back({id, propriedadesDe(*acoes[id - 1])});
    return r;
  }

  QDBusVariant GetProperty(int id, const QString& nome) {
    const auto acoes = menu_->menu().actions();
    // Unknown ids get an empty variant, and so does a property the action lacks, such as label on
    // a separator.
    if (id < 1 || id > acoes.size()) return QDBusVariant(QVariant());
    return QDBusVariant(propriedadesDe(*acoes[id - 1]).value(nome));
  }

  void Event(int id, const QString& evento, const QDBusVariant&, uint) {
    // Only clicks act; every other event name is ignored.
    if (evento != QLatin1String("clicked")) return;
    const auto acoes = menu_->menu().actions();
    // A disabled action is not triggered, even when the host sends a click for it.
    if (id >= 1 && id <= acoes.size() && acoes[id - 1]->isEnabled()) acoes[id - 1]->trigger();
  }

  bool AboutToShow(int) {
    emit menu_->menu().aboutToShow();
    // Returning false tells the host the layout needs no refresh.
    return false;
  }

 signals:
  void LayoutUpdated(uint revision, int parent);

 private:
  MenuDBus* menu_;
  uint revisao_ = 1;
};

MenuDBus::MenuDBus(QMenu& menu, QObject* parent) : QObject(parent), menu_(menu) {
  qDBusRegisterMetaType<ItemMenuDBus>();
  qDBusRegisterMetaType<PropriedadesDBus>();
  qDBusRegisterMetaType<ListaPropriedadesDBus>();
  // The adaptor is a child of this object, which owns it; registerObject exports it through
  // ExportAdaptors.
  new AdaptadorMenuDBus(this);
}

}  // namespace zn::views

#include "menu_dbus.moc"
