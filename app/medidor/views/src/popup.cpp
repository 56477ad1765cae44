/*
 * Builds the meter's popup. It shows an amber banner when the database failed to open, a tab bar
 * with an "all" tab plus one tab per visible provider, a content column for the chosen tab, and a
 * footer with the reading's age, a spinner, a refresh button and a menu. All state lives in the
 * shared shell::Estado. Each of its change signals leads to redesenhar(), which rebuilds the
 * banner, tabs, content and footer in that order, and only while the popup is visible. showEvent()
 * fixes a stale tab and redraws. alternar() opens the popup near the tray icon or closes it.
 * usarComoJanela() turns the popup into a normal window whose close asks whether to quit.
 */
#include "zn/views/popup.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "leitura_views.hpp"
#include "partes.hpp"
#include "zn/formato.hpp"
#include "zn/shell/estado.hpp"
#include "zn/shell/lingua.hpp"
#include "zn/usage/limites.hpp"
#include "zn/views/barras_tokens.hpp"
#include "zn/views/grafico.hpp"

namespace zn::views {
namespace {

using shell::Aba;
using shell::Cores;
using shell::Textos;

// QString::fromStdString reads the bytes as UTF-8, so the Portuguese accents in Textos come
// through.
QString q(const std::string& s) {
  return QString::fromStdString(s);
}

// provedorDaAba gives no provider for the "all" tab, so that tab gets the localized "All" label.
QString textoDaAba(Aba a) {
  if (const auto p = shell::provedorDaAba(a)) return q(formato::nome(*p));
  return q(Textos::t("Todos", "All"));
}

// What an empty tab says: reading while a refresh runs, else no reading yet.
QLabel* vazio(const shell::Estado& e, const QPalette& paleta) {
  // The object name lets findChild look the label up by name.
  auto* l = rotulo(
      q(e.lendo() ? Textos::t("Lendo…", "Reading…") : Textos::t("Sem leitura ainda", "No reading yet")),
      Estilo::callout, secundaria(paleta));
  l->setObjectName(QStringLiteral("vazio"));
  return l;
}

// Takes every widget out of `layout`. They are deleted later, not now: the
// change that empties the content may come from a click on one of them,
// whose handler is still running.
void esvaziar(QLayout* layout) {
  // takeAt(0) is repeated until it returns null, so the layout drains from the front. Hiding the
  // widget makes it vanish at once. Unparenting it removes it from findChild results before
  // deleteLater runs.
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->setParent(nullptr);
      w->deleteLater();
    }
    // For a nested layout, the item is that layout, so `delete item` frees it after it has been
    // emptied.
    if (QLayout* filho = item->layout()) esvaziar(filho);
    delete item;
  }
}

// Closing the only window of a meter without a tray: quit, or keep running.
bool perguntarSeSai(QWidget* janela) {
  // The box is modal. Only the quit button returns true; any other way of closing it counts as
  // keep running.
  QMessageBox caixa(
      QMessageBox::Question, QStringLiteral("Varnel Medidor"),
      q(Textos::t("Sem área de notificação, o medidor aparece só nesta janela. Sair do medidor?",
                  "There is no tray, so the meter shows only in this window. Quit the meter?")),
      QMessageBox::NoButton, janela);
  caixa.setInformativeText(
      q(Textos::t("Se continuar aberto, abra o Varnel Medidor de novo para ver esta janela.",
                  "If it keeps running, start Varnel Medidor again to see this window.")));
  QPushButton* sair =
      caixa.addButton(q(Textos::t("Sair do medidor", "Quit the meter")), QMessageBox::AcceptRole);
  caixa.addButton(q(Textos::t("Continuar aberto", "Keep running")), QMessageBox::RejectRole);
  caixa.exec();
  return caixa.clickedButton() == sair;
}

}  // namespace

// Qt::Popup makes the window close itself on a click outside it, which fires hideEvent.
Popup::Popup(shell::Estado& estado, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), estado_(estado) {
  setObjectName(QStringLiteral("popup"));
  setFixedWidth(kLargura);
  setAutoFillBackground(true);

  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(12, 12, 12, 12);
  col->setSpacing(10);
  // SetFixedSize resizes the window to its layout's size hint each time the content changes, so
  // the height follows the chosen tab.
  col->setSizeConstraint(QLayout::SetFixedSize);

  banner_ = new QLabel;
  banner_->setObjectName(QStringLiteral("banner"));
  banner_->setWordWrap(true);
  banner_->setFont(fonte(Estilo::caption));
  // 24 is the 12 px left margin plus the 12 px right margin of `col`.
  banner_->setFixedWidth(kLargura - 24);
  col->addWidget(banner_);

  abasBarra_ = new QTabBar;
  abasBarra_->setObjectName(QStringLiteral("abas"));
  abasBarra_->setExpanding(true);
  abasBarra_->setDrawBase(false);
  // Every tab shows whole: no scroll arrows, and a font small enough for
  // the four tabs to fit (reconstruirAbas).
  abasBarra_->setUsesScrollButtons(false);
  abasBarra_->setElideMode(Qt::ElideNone);
  abasBarra_->setFixedWidth(kLargura - 24);
  col->addWidget(abasBarra_);
  // Index i matches element i of abas(). Out-of-range indexes, such as -1 while tabs are removed,
  // are ignored. The state is written only when the tab really differs.
  connect(abasBarra_, &QTabBar::currentChanged, this, [this](int i) {
    const auto lista = abas();
    if (i >= 0 && i < static_cast<int>(lista.size()) && lista[i] != estado_.aba()) estado_.setAba(lista[i]);
  });

  conteudo_ = new QWidget;
  conteudo_->setObjectName(QStringLiteral("conteudo"));
  // At least the usual height; a provider's tab with its chart is taller.
  conteudo_->setFixedWidth(kLargura - 24);
  conteudo_->setMinimumHeight(kAlturaConteudo);
  auto* colConteudo = new QVBoxLayout(conteudo_);
  colConteudo->setContentsMargins(0, 0, 0, 0);
  colConteudo->setSpacing(12);
  colConteudo->setAlignment(Qt::AlignTop);
  col->addWidget(conteudo_);

  auto* divisor = new QFrame;
  divisor->setFrameShape(QFrame::HLine);
  divisor->setFrameShadow(QFrame::Sunken);
  col->addWidget(divisor);

  auto* rodape = new QHBoxLayout;
  rodape->setSpacing(8);
  idade_ = new QLabel;
  idade_->setObjectName(QStringLiteral("idade"));
  idade_->setFont(fonte(Estilo::caption));
  rodape->addWidget(idade_);
  rodape->addStretch();
  giro_ = new Giro;
  giro_->setObjectName(QStringLiteral("giro"));
  rodape->addWidget(giro_);
  atualizar_ = new QToolButton;
  atualizar_->setObjectName(QStringLiteral("atualizar"));
  atualizar_->setAutoRaise(true);
  atualizar_->setText(QStringLiteral("↻"));
  connect(atualizar_, &QToolButton::clicked, &estado_, &shell::Estado::atualizar);
  rodape->addWidget(atualizar_);

  menu_ = new QMenu(this);
  menu_->setObjectName(QStringLiteral("menu"));
  // The preferences action hides the popup before emitting, so the settings window is not left
  // under an open popup.
  preencherMenu(*menu_, estado_, [this] {
    hide();
    emit preferenciasPedidas();
  });

  botaoMenu_ = new QToolButton;
  botaoMenu_->setObjectName(QStringLiteral("botaoMenu"));
  botaoMenu_->setAutoRaise(true);
  botaoMenu_->setText(QStringLiteral("⋯"));
  botaoMenu_->setPopupMode(QToolButton::InstantPopup);
  botaoMenu_->setMenu(menu_);
  // This hides the drop-down arrow, so the button shows only its glyph.
  botaoMenu_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
  rodape->addWidget(botaoMenu_);
  col->addLayout(rodape);

  // Each change redraws only what shows it; a hidden popup is redrawn when
  // it is shown next.
  connect(&estado_, &shell::Estado::visiveisChanged, this, &Popup::redesenhar);
  connect(&estado_, &shell::Estado::abaChanged, this, &Popup::redesenhar);
  connect(&estado_, &shell::Estado::leiturasChanged, this, &Popup::redesenhar);
  connect(&estado_, &shell::Estado::lendoChanged, this, &Popup::redesenhar);
  connect(&estado_, &shell::Estado::agoraChanged, this, &Popup::redesenhar);
  connect(&estado_, &shell::Estado::intervaloMinChanged, this, &Popup::redesenhar);
  connect(&estado_, &shell::Estado::erroBancoChanged, this, &Popup::redesenhar);
  connect(&estado_, &shell::Estado::graficoChanged, this, &Popup::redesenhar);
  connect(&estado_, &shell::Estado::semTerminalChanged, this, &Popup::redesenhar);
}

// The "all" tab always comes first, followed by the visible providers in visiveis() order. Tab
// indexes, content and showEvent all use this order.
std::vector<Aba> Popup::abas() const {
  std::vector<Aba> r{Aba::todos};
  for (const Provedor p : estado_.visiveis())
    r.push_back(shell::abaDoProvedor(p));
  return r;
}

void Popup::redesenhar() {
  // Changes made while the popup is hidden are skipped here; showEvent() redraws everything when
  // it opens.
  if (!isVisible()) return;
  reconstruirBanner();
  reconstruirAbas();
  reconstruirConteudo();
  reconstruirRodape();
}

void Popup::reconstruirBanner() {
  // The banner shows only while erroBanco() holds a message, and it quotes that message in both
  // languages.
  const auto& erro = estado_.erroBanco();
  banner_->setVisible(erro.has_value());
  if (!erro) return;
  banner_->setText(q(Textos::t(
      "Não consegui abrir o banco do Varnel: " + *erro + ". O medidor funciona, mas não guarda histórico.",
      "Couldn't open the Varnel database: " + *erro + ". The meter works, but keeps no history.")));
  // The fill is amber at 12 % opacity. The text uses amber adjusted for the current palette with
  // paraTexto.
  const QColor fundo = comOpacidade(resolver(Cores::ambar, palette()), 0.12);
  const QColor ambar = paraTexto(resolver(Cores::ambar, palette()), palette());
  banner_->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(%2, %3, %4, %5); "
                                        "border-radius: 6px; padding: 8px; }")
                             .arg(ambar.name())
                             .arg(fundo.red())
                             .arg(fundo.green())
                             .arg(fundo.blue())
                             .arg(fundo.alpha()));
}

void Popup::reconstruirAbas() {
  const auto lista = abas();
  // Blocking signals keeps removeTab and setCurrentIndex from firing currentChanged, which would
  // write a tab back into the state.
  const QSignalBlocker bloqueio(abasBarra_);
  // The tabs are replaced only when they change: this may run while the tab
  // bar is handling the click that selected a tab.
  QStringList textos;
  for (const Aba a : lista)
    textos << textoDaAba(a);
  QStringList atuais;
  for (int i = 0; i < abasBarra_->count(); ++i)
    atuais << abasBarra_->tabText(i);
  // With the same titles, the tabs stay in place. With titles that differ, the whole bar is
  // rebuilt.
  if (textos != atuais) {
    while (abasBarra_->count() > 0)
      abasBarra_->removeTab(0);
    for (const QString& t : textos)
      abasBarra_->addTab(t);
  }
  // The desktop's font, made smaller only as far as the tabs need to fit.
  QFont f = QApplication::font();
  // pointSizeF() is -1 for a font sized in pixels, so 10 points is used instead. Example: from 10
  // the loop tries 10, 9.5, 9 and so on, and stops at the first size that fits. If none fits, it
  // ends at 6.
  const qreal base = f.pointSizeF() > 0 ? f.pointSizeF() : 10;
  for (qreal pontos = base; pontos >= 6; pontos -= 0.5) {
    f.setPointSizeF(pontos);
    abasBarra_->setFont(f);
    if (abasBarra_->sizeHint().width() <= abasBarra_->width()) break;
  }
  // A tab that is not in the list selects index 0, the "all" tab.
  const auto it = std::find(lista.begin(), lista.end(), estado_.aba());
  abasBarra_->setCurrentIndex(it == lista.end() ? 0 : static_cast<int>(it - lista.begin()));
}

void Popup::reconstruirConteudo() {
  // The constructor gave conteudo_ a QVBoxLayout, so this cast holds.
  auto* col = static_cast<QVBoxLayout*>(conteudo_->layout());
  esvaziar(col);
  const QPalette& paleta = palette();
  const auto agora = estado_.agora();

  // On a provider tab, a reading gives its view, any no-terminal warning in red, and the history.
  // With no reading, the empty label shows. The return keeps the "all" path from running.
  if (const auto provedor = shell::provedorDaAba(estado_.aba())) {
    if (const auto leitura = estado_.leitura(*provedor)) {
      leituraView(col, *leitura, agora, paleta, [this, p = *provedor] { estado_.abrirNoTerminal(p); });
      if (const auto aviso = estado_.semTerminal(*provedor)) {
        auto* l = rotulo(q(*aviso), Estilo::caption, paraTexto(resolver(Cores::vermelho, paleta), paleta));
        l->setObjectName(QStringLiteral("semTerminal"));
        col->addWidget(l);
      }
      historicoView(col, *provedor);
    } else {
      col->addWidget(vazio(estado_, paleta));
    }
    return;
  }

  bool algum = false;
  // One summary is added per reading whose provider is visible, in readings order. Clicking a
  // summary switches to that provider's tab. If no reading qualifies, the empty label shows.
  for (const Leitura& l : estado_.leituras()) {
    const auto& vis = estado_.visiveis();
    if (std::find(vis.begin(), vis.end(), l.provedor) == vis.end()) continue;
    algum = true;
    col->addWidget(
        resumoView(l, agora, paleta, [this, p = l.provedor] { estado_.setAba(shell::abaDoProvedor(p)); }));
  }
  if (!algum) col->addWidget(vazio(estado_, paleta));
}

void Popup::historicoView(QVBoxLayout* col, Provedor p) {
  const std::vector<SerieUso>& doProvedor = estado_.historico(p);
  // Without history the legend, chart and token bars are all left out.
  if (doProvedor.empty()) return;

  // A switch per window, in the colour of its line.
  auto* legenda = new QHBoxLayout;
  legenda->setSpacing(4);
  std::vector<SerieUso> mostradas;
  for (std::size_t i = 0; i < doProvedor.size(); ++i) {
    const SerieUso& s = doProvedor[i];
    // The colour index is the number of switched-on series before this one, so the legend matches
    // the chart's line order. Example: on, off, on gives colours 0, grey, 1.
    const bool ligada = estado_.noGrafico(p, s.janela);
    auto* chave = new QToolButton;
    chave->setObjectName(QStringLiteral("legenda"));
    chave->setCheckable(true);
    chave->setChecked(ligada);
    chave->setAutoRaise(true);
    chave->setFont(fonte(Estilo::caption2));
    // The label comes from rotulo_da_janela, given a row built from the series' window, label and
    // duration.
    chave->setText(QStringLiteral("● ") + q(rotulo_da_janela({s.janela, s.rotulo, 0, std::nullopt,
                                                              s.duracao_min, Origem::oficial})));
    QPalette cores = chave->palette();
    cores.setColor(QPalette::ButtonText,
                   ligada ? paraTexto(GraficoUso::corDaLinha(mostradas.size(), palette()), palette())
                          : secundaria(palette()));
    chave->setPalette(cores);
    connect(chave, &QToolButton::clicked, this,
            [this, p, id = s.janela] { estado_.alternarNoGrafico(p, id); });
    legenda->addWidget(chave);
    if (ligada) mostradas.push_back(s);
  }
  legenda->addStretch();

  // Only switched-on alerts among weekly 80, weekly 95 and 5 h become chart lines, and equal
  // percentages are kept once. Example: both weekly alerts at 80 give a single line at 80. The
  // pace alert is never drawn.
  std::vector<double> limites;
  for (const auto* a : {&estado_.semanal80(), &estado_.semanal95(), &estado_.cincoH()}) {
    if (a->ligado && std::find(limites.begin(), limites.end(), a->pct) == limites.end())
      limites.push_back(a->pct);
  }
  col->addWidget(rotulo(q(Textos::t("Últimos 7 dias", "Last 7 days")), Estilo::caption, secundaria(palette()),
                        QFont::DemiBold));
  col->addLayout(legenda);
  col->addWidget(new GraficoUso(std::move(mostradas), estado_.agora(), std::move(limites)));

  // Tokens per day, for the providers whose logs carry them.
  if (p == Provedor::antigravity) return;
  // When data_em gives no local date, the token bars are skipped.
  if (const auto hoje = data_em(estado_.agora(), fuso_local())) {
    col->addWidget(new BarrasTokens(estado_.tokensPorDia(p, BarrasTokens::kDias), *hoje));
  }
}

void Popup::reconstruirRodape() {
  const QPalette& paleta = palette();
  QColor cor = secundaria(paleta);
  if (estado_.leituras().empty()) {
    idade_->setText(q(Textos::t("sem leitura", "no reading")));
  } else {
    // The age is measured from the newest lido_em among all readings.
    std::int64_t ultimo = estado_.leituras().front().lido_em;
    for (const Leitura& l : estado_.leituras())
      ultimo = std::max(ultimo, l.lido_em);
    // The saturating subtraction cannot overflow. A reading dated after agora() shows as age 0.
    const std::int64_t idade = subtrair_saturado(estado_.agora(), ultimo);
    idade_->setText(
        q(formato::lido(std::max<std::int64_t>(idade, 0)) + Textos::t(" · oficial", " · official")));
    // The age turns grey past 180 times the interval, computed in 64 bits. Example: an interval of
    // 5 greys it past 900.
    if (idade > static_cast<std::int64_t>(estado_.intervaloMin()) * 180)
      cor = paraTexto(resolver(Cores::apagado, paleta), paleta);
  }
  QPalette p = idade_->palette();
  p.setColor(QPalette::WindowText, cor);
  idade_->setPalette(p);

  // The spinner and the refresh button take turns, so no refresh can be asked for while one runs.
  giro_->setVisible(estado_.lendo());
  atualizar_->setVisible(!estado_.lendo());
  atualizar_->setEnabled(!estado_.lendo());
  atualizar_->setToolTip(q(Textos::t("Atualizar", "Refresh")));
}

void Popup::alternar(const QRect& icone) {
  // The popup also stays shut if it hid less than 300 ms ago, so the click that just closed it
  // does not reopen it at once.
  if (isVisible() || (fechadoHa_.isValid() && fechadoHa_.elapsed() < 300)) {
    hide();
    return;
  }
  // An invalid icon rectangle falls back to a 1×1 box at the cursor. The screen under it is used,
  // else the primary screen, else a fixed rectangle.
  const QRect ancora = icone.isValid() ? icone : QRect(QCursor::pos(), QSize(1, 1));
  const QScreen* tela = QGuiApplication::screenAt(ancora.center());
  if (tela == nullptr) tela = QGuiApplication::primaryScreen();
  const QRect area = tela ? tela->availableGeometry() : QRect(0, 0, 1920, 1080);
  const QSize tamanho = sizeHint();
  // Below an icon in the upper half of the screen, above one in the lower.
  int y = ancora.center().y() < area.center().y() ? ancora.bottom() + 4 : ancora.top() - 4 - tamanho.height();
  int x = ancora.center().x() - tamanho.width() / 2;
  // std::max keeps the upper bound at or above the lower one, which std::clamp needs when the
  // popup is wider or taller than the area.
  x = std::clamp(x, area.left(), std::max(area.left(), area.right() - tamanho.width()));
  y = std::clamp(y, area.top(), std::max(area.top(), area.bottom() - tamanho.height()));
  abrirEm(QPoint(x, y));
}

void Popup::abrirEm(const QPoint& ponto) {
  // raise and activateWindow bring the popup to the front and give it focus.
  move(ponto);
  show();
  raise();
  activateWindow();
}

void Popup::showEvent(QShowEvent* e) {
  // A tab whose provider was hidden since falls back to all providers.
  const auto lista = abas();
  // The fallback runs before the base handler. The redraw at the end then catches every change
  // that redesenhar() skipped while the popup was hidden.
  if (std::find(lista.begin(), lista.end(), estado_.aba()) == lista.end()) estado_.setAba(Aba::todos);
  QWidget::showEvent(e);
  redesenhar();
}

void Popup::hideEvent(QHideEvent* e) {
  // This starts the clock that alternar() checks against its 300 ms limit.
  fechadoHa_.start();
  QWidget::hideEvent(e);
}

void Popup::usarComoJanela(bool janela) {
  // setWindowFlags hides the widget, so changing to the same mode would hide it for nothing. After
  // a real change the caller must show it again.
  if (janela == comoJanela_) return;
  comoJanela_ = janela;
  hide();
  setWindowFlags(janela ? Qt::Window : Qt::Popup | Qt::FramelessWindowHint);
  setWindowTitle(QStringLiteral("Varnel Medidor"));
}

// In popup mode closing just hides. In window mode the perguntarSair hook, when set, replaces the
// dialog, and only a yes emits sairPedido.
void Popup::closeEvent(QCloseEvent* e) {
  QWidget::closeEvent(e);
  if (!comoJanela_) return;
  const bool sai = perguntarSair ? perguntarSair() : perguntarSeSai(this);
  if (sai) emit sairPedido();
}

void Popup::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // A palette change, such as a light/dark switch, rebuilds everything so colours derived from the
  // palette follow it.
  if (e->type() == QEvent::PaletteChange) redesenhar();
}

}  // namespace zn::views

namespace zn::views {

// The three actions start with empty text. nomear names them now and again on every aboutToShow,
// so a language change shows the next time the menu opens. Quit is queued, so the application
// quits only after the menu's triggered handling has returned.
void preencherMenu(QMenu& menu, shell::Estado& estado, std::function<void()> preferencias) {
  auto* ajustes = menu.addAction(QString());
  QObject::connect(ajustes, &QAction::triggered, &menu, [acao = std::move(preferencias)] { acao(); });
  auto* varnel = menu.addAction(QString());
  QObject::connect(varnel, &QAction::triggered, &estado, &shell::Estado::abrirVarnel);
  menu.addSeparator();
  auto* sair = menu.addAction(QString());
  QObject::connect(sair, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
  auto nomear = [ajustes, varnel, sair] {
    ajustes->setText(q(Textos::t("Preferências…", "Settings…")));
    varnel->setText(q(Textos::t("Abrir Varnel", "Open Varnel")));
    sair->setText(q(Textos::t("Sair do medidor", "Quit the meter")));
  };
  nomear();
  QObject::connect(&menu, &QMenu::aboutToShow, &menu, nomear);
}

}  // namespace zn::views
