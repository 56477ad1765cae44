/*
 * Publishes the program's tray icon over D-Bus as a StatusNotifierItem. ItemSni holds the bus
 * connection and a service name built from the process id. Its AdaptadorSni exposes the icon
 * images, label, tooltip and menu path as properties and turns host clicks into ItemSni signals.
 * registrar exports the item, plus the MenuDBus menu if definirMenu ran before the first
 * successful export, then announces the service to the watcher. mostrar stores new state in the
 * adaptor and emits the change signals once exported; watcherMudou tells listeners when
 * registration has to be repeated.
 */
#include "zn/views/item_sni.hpp"

#include "menu_dbus.hpp"

#include <unistd.h>
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QtEndian>

namespace zn::views {
namespace {

// The same string is used as the watcher's bus name and as its interface name in registrar and
// hospedeiroPresente.
constexpr char kWatcher[] = "org.kde.StatusNotifierWatcher";
constexpr char kCaminhoWatcher[] = "/StatusNotifierWatcher";
constexpr char kCaminhoItem[] = "/StatusNotifierItem";
// Object path of the exported menu; the adaptor's menu() advertises it only once a MenuDBus
// exists.
constexpr char kCaminhoMenu[] = "/MenuBar";

}  // namespace

// One image of an icon as the protocol carries it: width, height and the
// pixels as ARGB32 in network byte order.
struct PixmapSni {
  int largura = 0;
  int altura = 0;
  // Holds width × height × 4 bytes, as filled by paraSni.
  QByteArray argb;
};
using PixmapsSni = QList<PixmapSni>;

// The tooltip: an icon name, its images, a title and a text.
struct DicaSni {
  QString icone;
  PixmapsSni imagens;
  QString titulo;
  QString texto;
};

// Marshals as a (iiay) structure of width, height and bytes; the reader below must keep the same
// order.
QDBusArgument& operator<<(QDBusArgument& a, const PixmapSni& p) {
  a.beginStructure();
  a << p.largura << p.altura << p.argb;
  a.endStructure();
  return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, PixmapSni& p) {
  a.beginStructure();
  a >> p.largura >> p.altura >> p.argb;
  a.endStructure();
  return a;
}
// Marshals as (sa(iiay)ss); the field order is fixed by the protocol.
QDBusArgument& operator<<(QDBusArgument& a, const DicaSni& d) {
  a.beginStructure();
  a << d.icone << d.imagens << d.titulo << d.texto;
  a.endStructure();
  return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, DicaSni& d) {
  a.beginStructure();
  a >> d.icone >> d.imagens >> d.titulo >> d.texto;
  a.endStructure();
  return a;
}

}  // namespace zn::views

// Makes the types known to Qt's meta-type system so they can be property types and travel in a
// QVariant; the D-Bus marshalling is registered in the constructor.
Q_DECLARE_METATYPE(zn::views::PixmapSni)
Q_DECLARE_METATYPE(zn::views::DicaSni)

namespace zn::views {

// The org.kde.StatusNotifierItem interface, with the AppIndicator label.
class AdaptadorSni : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
  Q_PROPERTY(QString Category READ categoria)
  Q_PROPERTY(QString Id READ id)
  Q_PROPERTY(QString Title READ titulo)
  Q_PROPERTY(QString Status READ situacao)
  Q_PROPERTY(int WindowId READ janela)
  Q_PROPERTY(QString IconName READ vazio)
  Q_PROPERTY(zn::views::PixmapsSni IconPixmap READ imagens)
  Q_PROPERTY(QString OverlayIconName READ vazio)
  Q_PROPERTY(zn::views::PixmapsSni OverlayIconPixmap READ nenhuma)
  Q_PROPERTY(QString AttentionIconName READ vazio)
  Q_PROPERTY(zn::views::PixmapsSni AttentionIconPixmap READ nenhuma)
  Q_PROPERTY(QString AttentionMovieName READ vazio)
  Q_PROPERTY(zn::views::DicaSni ToolTip READ dica)
  Q_PROPERTY(bool ItemIsMenu READ falso)
  Q_PROPERTY(QDBusObjectPath Menu READ menu)
  Q_PROPERTY(QString XAyatanaLabel READ rotulo)
  Q_PROPERTY(QString XAyatanaLabelGuide READ guia)

 public:
  // Parented to the item so QtDBus exports it with the item's object. Automatic signal relaying is
  // off because mostrar emits the change signals itself.
  AdaptadorSni(ItemSni* item) : QDBusAbstractAdaptor(item), item_(item) { setAutoRelaySignals(false); }

  QString categoria() const { return QStringLiteral("ApplicationStatus"); }
  QString id() const { return QStringLiteral("com.varnel.medidor"); }
  QString titulo() const { return QStringLiteral("Varnel Medidor"); }
  QString situacao() const { return QStringLiteral("Active"); }
  int janela() const { return 0; }
  QString vazio() const { return {}; }
  PixmapsSni imagens() const { return imagens_; }
  PixmapsSni nenhuma() const { return {}; }
  // A tooltip with no icon name or images, the fixed title and the text last given to mostrar.
  DicaSni dica() const { return {QString(), {}, titulo(), dica_}; }
  bool falso() const { return false; }
  QDBusObjectPath menu() const {
    // Without a menu, hosts are given a path that this code never registers.
    return QDBusObjectPath(item_->menu_ ? QString::fromLatin1(kCaminhoMenu) : QStringLiteral("/NO_DBUSMENU"));
  }
  QString rotulo() const { return rotulo_; }
  // The widest text the label takes, so the panel does not jump.
  QString guia() const { return rotulo_.isEmpty() ? QString() : QStringLiteral("100%"); }

  // State written by mostrar and read back by the property getters.
  PixmapsSni imagens_;
  QString rotulo_;
  QString dica_;

 public slots:
  // Primary and secondary activation both raise ativado with the position the host sent.
  void Activate(int x, int y) { emit item_->ativado(QPoint(x, y)); }
  void SecondaryActivate(int x, int y) { emit item_->ativado(QPoint(x, y)); }
  void ContextMenu(int x, int y) { emit item_->menuPedido(QPoint(x, y)); }
  // Scroll requests are accepted and ignored.
  void Scroll(int, const QString&) {}

 signals:
  void NewTitle();
  void NewIcon();
  void NewToolTip();
  void NewStatus(const QString& status);
  void XAyatanaNewLabel(const QString& label, const QString& guide);

 private:
  ItemSni* item_;
};

namespace {

// Converts to ARGB32 so each pixel is one native quint32, then stores it big-endian: opaque red
// 0xFFFF0000 becomes the bytes FF FF 00 00 in that order.
PixmapSni paraSni(const QImage& imagem) {
  const QImage img = imagem.convertToFormat(QImage::Format_ARGB32);
  PixmapSni p{img.width(), img.height(), QByteArray()};
  // Sized for exactly width × height pixels, e.g. a 22×22 image takes 1936 bytes.
  p.argb.resize(static_cast<qsizetype>(img.width()) * img.height() * 4);
  auto* destino = reinterpret_cast<quint32*>(p.argb.data());
  for (int y = 0; y < img.height(); ++y) {
    const auto* linha = reinterpret_cast<const quint32*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x)
      *destino++ = qToBigEndian(linha[x]);
  }
  return p;
}

}  // namespace

// The service name takes the process id, e.g. pid 4321 gives org.kde.StatusNotifierItem-4321-1.
ItemSni::ItemSni(QDBusConnection barramento, QObject* parent)
    : QObject(parent),
      barramento_(std::move(barramento)),
      servico_(QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(::getpid())),
      observador_(QString::fromLatin1(kWatcher), barramento_,
                  QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration) {
  // The marshalling must be registered before hosts read the adaptor's properties over the bus.
  qDBusRegisterMetaType<PixmapSni>();
  qDBusRegisterMetaType<PixmapsSni>();
  qDBusRegisterMetaType<DicaSni>();
  adaptador_ = new AdaptadorSni(this);
  connect(&observador_, &QDBusServiceWatcher::serviceRegistered, this, [this] {
    // A watcher appearing or vanishing means any earlier registration is gone, so registrado_ is
    // cleared and listeners decide whether to call registrar again.
    registrado_ = false;
    emit watcherMudou(true);
  });
  connect(&observador_, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
    registrado_ = false;
    emit watcherMudou(false);
  });
  // D-Bus signals can only be connected by the slot's name.
  barramento_.connect(QString(), QString::fromLatin1(kCaminhoWatcher), QString::fromLatin1(kWatcher),
                      QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(hostRegistrado()));
}

void ItemSni::hostRegistrado() {
  // A new host leads to registration only while the item is not yet registered with the watcher.
  if (!registrado_) emit watcherMudou(true);
}

void ItemSni::definirMenu(QMenu& menu) {
  // Only the first call creates the menu; menus passed in later calls are ignored.
  if (!menu_) menu_ = new MenuDBus(menu, this);
}

ItemSni::~ItemSni() {
  // Unregisters only what registrar exported, objects first and the service name last.
  if (exportado_) {
    barramento_.unregisterObject(QString::fromLatin1(kCaminhoMenu));
    barramento_.unregisterObject(QString::fromLatin1(kCaminhoItem));
    barramento_.unregisterService(servico_);
  }
}

bool ItemSni::hospedeiroPresente() const {
  if (!barramento_.isConnected()) return false;
  // A host is present only if the watcher's name has an owner and its
  // IsStatusNotifierHostRegistered property is true.
  const auto dono = barramento_.interface()->isServiceRegistered(QString::fromLatin1(kWatcher));
  if (!dono.isValid() || !dono.value()) return false;
  QDBusMessage m = QDBusMessage::createMethodCall(
      QString::fromLatin1(kWatcher), QString::fromLatin1(kCaminhoWatcher),
      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  m << QString::fromLatin1(kWatcher) << QStringLiteral("IsStatusNotifierHostRegistered");
  const QDBusMessage r = barramento_.call(m, QDBus::Block, 2000);
  // The Get reply wraps the value in a QDBusVariant; an error reply, a timeout after 2000 ms or an
  // empty reply counts as no host.
  return r.type() == QDBusMessage::ReplyMessage && !r.arguments().isEmpty() &&
         r.arguments().first().value<QDBusVariant>().variant().toBool();
}

bool ItemSni::registrar() {
  if (!barramento_.isConnected()) return false;
  // Export happens once; later calls only repeat the announcement to the watcher. The && chain
  // stops at the first step that fails.
  if (!exportado_) {
    exportado_ = barramento_.registerService(servico_) &&
                 barramento_.registerObject(QString::fromLatin1(kCaminhoItem), this,
                                            QDBusConnection::ExportAdaptors) &&
                 (!menu_ || barramento_.registerObject(QString::fromLatin1(kCaminhoMenu), menu_,
                                                       QDBusConnection::ExportAdaptors));
    if (!exportado_) return false;
  }
  QDBusMessage m = QDBusMessage::createMethodCall(
      QString::fromLatin1(kWatcher), QString::fromLatin1(kCaminhoWatcher), QString::fromLatin1(kWatcher),
      QStringLiteral("RegisterStatusNotifierItem"));
  m << servico_;
  const QDBusMessage r = barramento_.call(m, QDBus::Block, 2000);
  // Counts as registered only when the watcher answers without error within 2000 ms.
  registrado_ = r.type() == QDBusMessage::ReplyMessage;
  return registrado_;
}

std::optional<bool> ItemSni::preferenciaEscura() {
  // The portal is asked at most once; later calls return the cached value. A disconnected bus
  // returns the cache without marking it read, so a later call can still ask.
  if (preferenciaLida_ || !barramento_.isConnected()) return preferenciaEscura_;
  preferenciaLida_ = true;
  QDBusMessage m = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
      QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
  m << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
  const QDBusMessage r = barramento_.call(m, QDBus::Block, 1000);
  if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty()) return preferenciaEscura_;
  // A variant holding a variant holding a uint32: 1 prefers dark, 2 light.
  QVariant v = r.arguments().first().value<QDBusVariant>().variant();
  // Unwraps an inner variant when there is one, so a reply with a single level is read too.
  if (v.canConvert<QDBusVariant>()) v = v.value<QDBusVariant>().variant();
  // Any value other than 1 or 2 leaves the cached result as it was.
  if (v.toUInt() == 1) preferenciaEscura_ = true;
  if (v.toUInt() == 2) preferenciaEscura_ = false;
  return preferenciaEscura_;
}

void ItemSni::mostrar(const std::vector<ImagemIcone>& icones, const QString& rotulo, const QString& dica) {
  PixmapsSni imagens;
  for (const ImagemIcone& i : icones)
    imagens.push_back(paraSni(i.imagem));
  // Compared before the label is overwritten, so the label signal fires only when its text
  // changed.
  const bool novoRotulo = rotulo != adaptador_->rotulo_;
  adaptador_->imagens_ = std::move(imagens);
  adaptador_->rotulo_ = rotulo;
  adaptador_->dica_ = dica;
  // Before export the new state is only stored; hosts read it from the properties once the item is
  // registered.
  if (!exportado_) return;
  emit adaptador_->NewIcon();
  emit adaptador_->NewToolTip();
  // The guide travels with the label so the host can reserve its width.
  if (novoRotulo) emit adaptador_->XAyatanaNewLabel(rotulo, adaptador_->guia());
}

}  // namespace zn::views

#include "item_sni.moc"
