/*
 * Drives the popup through the shell state and checks what it draws. Each test builds an `estado`
 * from stub readings with `criar`, opens a `Popup` on it, then finds child widgets by object name
 * and compares their text, colour and visibility. Later changes go through the state (`setAba`,
 * `setVisiveis`, `atualizar`) and the popup is expected to follow without being reopened.
 * `nucleo->responder` sets the next answer, and `nucleo->segurar` holds a refresh open so the
 * reading state can be seen. The tests also cover launching a terminal, window mode without a
 * tray, text contrast, and a notification post that blocks.
 */
#include "zn/views/popup.hpp"

#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <limits>

#include "../src/partes.hpp"
#include "apoio.hpp"
#include "zn/shell/notificacoes.hpp"

namespace zn::views {
namespace {

using namespace teste;
using shell::Aba;
using shell::Cores;
constexpr auto C = Provedor::claude;
constexpr auto X = Provedor::codex;
constexpr auto A = Provedor::antigravity;

Janela janela(std::string id, double pct, std::optional<std::int64_t> reinicia, std::uint32_t minutos,
              Origem origem = Origem::oficial) {
  // The label is left empty; tests that check it set `rotulo` afterwards.
  return Janela{std::move(id), "", pct, reinicia, minutos, origem};
}

// A Codex reading read a minute ago: the 5-hour window at 42 %, half of it
// left, and a weekly window at 63 % with half of its week left, so its pace
// is 126 % (over).
Leitura codexOk() {
  // 9000 s is 2 h 30 min of a 300-minute window, the "reinicia em 2 h 30 min" checked below.
  Janela h5 = janela("5h", 42, kAgora + 9000, 300);
  h5.rotulo = "Sessão (5 h)";
  // 302400 s is half of 10080 minutes, so 63 % used in half the week gives a pace of 63 / 0.5 =
  // 126 %.
  Janela sem = janela("semanal", 63, kAgora + 302400, 10080);
  sem.rotulo = "7 dias";
  return Leitura{X, {h5, sem}, kAgora - 60, EstadoLeitura::ok(), false};
}

class PopupTest : public ViewsTest {
 protected:
  // The popup holds a reference to this state, so `popup`, declared after it, is destroyed first.
  std::unique_ptr<shell::Estado> estado;
  std::unique_ptr<Popup> popup;

  // Replaces both the state and the popup; `ASSERT_TRUE` here ends only this helper, not the
  // calling test.
  void abrir(std::vector<Leitura> leituras, Aba aba = Aba::todos) {
    estado = criar(std::move(leituras));
    estado->setAba(aba);
    popup = std::make_unique<Popup>(*estado);
    popup->setPalette(paletaClara());
    popup->abrirEm({0, 0});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup.get()));
  }
  QWidget* conteudo() const { return popup->findChild<QWidget*>("conteudo"); }
  QWidget* bloco(const char* nome) const { return popup->findChild<QWidget*>(nome); }
  // Resolves a colour that depends on the appearance to its light variant, to match the light
  // palette the popup is given.
  QColor clara(const shell::CorDinamica& c) const { return qcor(c.em(shell::Aparencia::clara)); }
};

TEST_F(PopupTest, AnOkReadingShowsEachWindowWithBadgeBarResetPaceAndExhaustion) {
  abrir({codexOk()}, Aba::codex);
  // An ok reading with windows shows no message line.
  EXPECT_EQ(texto(conteudo(), "mensagem"), "(none)");

  const QWidget* h5 = bloco("janela-5h");
  ASSERT_NE(h5, nullptr);
  EXPECT_EQ(texto(h5, "pct"), "42%");
  EXPECT_EQ(h5->findChild<Selo*>("selo")->text().toStdString(), "Bom");
  // 42 % in the 5-hour window is rated "Bom" and drawn green.
  EXPECT_TRUE(parecidas(h5->findChild<Selo*>("selo")->cor(), clara(Cores::verde)));
  EXPECT_DOUBLE_EQ(h5->findChild<Barra*>("barra")->fracao(), 0.42);
  EXPECT_EQ(texto(h5, "reinicio"), "reinicia em 2 h 30 min");
  // Pace lines are for weekly windows only.
  EXPECT_EQ(texto(h5, "ritmada"), "(none)");

  const QWidget* sem = bloco("janela-semanal");
  ASSERT_NE(sem, nullptr);
  // A weekly pace of 126 % is rated "Acima", so the bar and the exhaustion line turn red.
  EXPECT_EQ(sem->findChild<Selo*>("selo")->text().toStdString(), "Acima");
  EXPECT_TRUE(parecidas(sem->findChild<Barra*>("barra")->cor(), clara(Cores::vermelho)));
  EXPECT_NE(texto(sem, "ritmada"), "(none)");
  EXPECT_NE(texto(sem, "acaba"), "(none)");
  EXPECT_TRUE(parecidas(corDoTexto(sem, "acaba"), clara(Cores::vermelho)));
  // Read 60 s before `kAgora`, which shows as "1 min", and every window's origin is official.
  EXPECT_EQ(texto(popup.get(), "idade"), "lido há 1 min · oficial");
}

TEST_F(PopupTest, WindowEdgeCases) {
  // A 130 % window whose reset passed 10 s ago, a −5 % estimated weekly window, a 43200-minute
  // (30-day) window with a non-weekly id, and a reset at the smallest `int64_t`.
  Leitura l{C,
            {janela("5h", 130, kAgora - 10, 300),
             janela("semanal:Opus", -5, kAgora + 3600, 10080, Origem::estimado),
             janela("mensal", 50, kAgora + 3600, 43200),
             // A log can carry any reset instant; the time left saturates.
             janela("passado", 1, std::numeric_limits<std::int64_t>::min(), 300)},
            kAgora,
            EstadoLeitura::ok(),
            false};
  abrir({l}, Aba::claude);
  const QWidget* cheia = bloco("janela-5h");
  EXPECT_EQ(texto(cheia, "pct"), "130%");
  // The bar clamps its fraction to 0..1: 130 % draws full and −5 % (below) draws empty.
  EXPECT_DOUBLE_EQ(cheia->findChild<Barra*>("barra")->fracao(), 1.0);
  // A reset already in the past reads "janela nova".
  EXPECT_EQ(texto(cheia, "reinicio"), "janela nova");

  const QWidget* vazia = bloco("janela-semanal:Opus");
  EXPECT_DOUBLE_EQ(vazia->findChild<Barra*>("barra")->fracao(), 0.0);
  EXPECT_EQ(texto(vazia, "origem"), "estimado");
  // A window of a week or more whose id is not a weekly one gets no pace.
  EXPECT_EQ(texto(bloco("janela-mensal"), "ritmada"), "(none)");
  EXPECT_EQ(texto(bloco("janela-passado"), "reinicio"), "janela nova");

  // The same reading without windows says so, in the secondary style.
  l.janelas.clear();
  // The next refresh answers with the windowless reading; the open popup must redraw from the
  // state alone.
  nucleo->responder({l});
  estado->atualizar();
  ASSERT_TRUE(esperar([&] { return !estado->lendo(); }));
  EXPECT_EQ(texto(conteudo(), "mensagem"), "sem uso recente");
  EXPECT_EQ(corDoTexto(conteudo(), "mensagem"), secundaria(popup->palette()));
}

TEST_F(PopupTest, AnOutdatedReadingIsGreyedAndSaysSo) {
  Leitura l = codexOk();
  l.desatualizada = true;
  abrir({l}, Aba::codex);
  const QWidget* sem = bloco("janela-semanal");
  // An outdated reading drops the rating badge and shows the "desatualizada" tag instead.
  EXPECT_EQ(sem->findChild<Selo*>("selo"), nullptr);
  EXPECT_EQ(texto(sem, "desatualizada"), "desatualizada");
  EXPECT_TRUE(parecidas(sem->findChild<Barra*>("barra")->cor(), clara(Cores::apagado)));
  // The text is the same grey, darkened to be readable in small print.
  EXPECT_TRUE(parecidas(corDoTexto(sem, "pct"), paraTexto(clara(Cores::apagado), popup->palette())));

  // Switching tabs on the state rebuilds the content as summary cards, one per provider.
  estado->setAba(Aba::todos);
  const QWidget* cartao = bloco("resumo-codex");
  ASSERT_NE(cartao, nullptr);
  // The card's line shows the weekly label, the pace with a Portuguese decimal comma, and the
  // outdated tag.
  EXPECT_EQ(texto(cartao, "linha"), "7 dias · Ritmada semanal 126,0% · desatualizada");
  EXPECT_TRUE(parecidas(cartao->findChild<Barra*>("barra")->cor(), clara(Cores::apagado)));
}

TEST_F(PopupTest, AFolderTrustReadingOffersTheTerminalForItsProvider) {
  const fs::path bin = pasta / "bin";
  escrever_arquivo(bin / "agy", "#!/bin/sh\n");
  escrever_arquivo(bin / "x-terminal-emulator", "#!/bin/sh\n");
  fs::permissions(bin / "agy", fs::perms(0755));
  fs::permissions(bin / "x-terminal-emulator", fs::perms(0755));
  // `PATH` holds only the fake `agy` and `x-terminal-emulator`, and `TERMINAL` is unset, so the
  // terminal found is the one on `PATH`.
  VariavelTemporaria path("PATH", bin.string());
  VariavelTemporaria terminal("TERMINAL", std::nullopt);

  Leitura l{A, {}, kAgora, EstadoLeitura::pastaNaoConfiavel(), false};
  abrir({l}, Aba::antigravity);
  EXPECT_EQ(texto(conteudo(), "mensagem"), "Confirme a pasta do medidor no Antigravity uma vez");
  auto* botao = conteudo()->findChild<QPushButton*>("abrirTerminal");
  ASSERT_NE(botao, nullptr);
  EXPECT_EQ(botao->text().toStdString(), "Abrir no Terminal");

  QTest::mouseClick(botao, Qt::LeftButton);
  // `lancados` records each launch, so nothing actually runs; exactly one launch is expected per
  // click.
  ASSERT_EQ(lancados.size(), 1u);
  EXPECT_EQ(lancados[0].programa, (bin / "x-terminal-emulator").string());
  // The terminal is asked to run the confirmation script that sits in the state's probe folder.
  EXPECT_EQ(lancados[0].args,
            (std::vector<std::string>{
                "-e", (estado->pastaSonda() / "confirmar-pasta-antigravity.command").string()}));
}

TEST_F(PopupTest, WithNoTerminalTheTabSaysSo) {
  const fs::path bin = pasta / "bin";
  escrever_arquivo(bin / "agy", "#!/bin/sh\n");
  fs::permissions(bin / "agy", fs::perms(0755));
  VariavelTemporaria path("PATH", bin.string());
  VariavelTemporaria terminal("TERMINAL", std::nullopt);

  abrir({Leitura{A, {}, kAgora, EstadoLeitura::pastaNaoConfiavel(), false}}, Aba::antigravity);
  // The no-terminal notice appears only after a launch has been tried.
  EXPECT_EQ(bloco("semTerminal"), nullptr);
  QTest::mouseClick(conteudo()->findChild<QPushButton*>("abrirTerminal"), Qt::LeftButton);
  EXPECT_TRUE(lancados.empty());
  EXPECT_EQ(texto(conteudo(), "semTerminal"),
            "Não encontrei um terminal para abrir o Antigravity: defina TERMINAL ou instale um "
            "(x-terminal-emulator)");
  // Only on that provider's tab.
  estado->setAba(Aba::todos);
  // Leaving the Antigravity tab removes the notice.
  EXPECT_EQ(bloco("semTerminal"), nullptr);
}

TEST_F(PopupTest, EmptyStatesAndHiddenProviders) {
  // Nothing read yet: every tab is empty and the footer says so.
  abrir({});
  EXPECT_EQ(texto(conteudo(), "vazio"), "Sem leitura ainda");
  EXPECT_EQ(texto(popup.get(), "idade"), "sem leitura");

  // While a refresh runs, empty tabs say it is reading.
  nucleo->segurar(true);
  estado->atualizar();
  EXPECT_EQ(texto(conteudo(), "vazio"), "Lendo…");

  // A visible provider without a reading is left out of the all tab and its
  // own tab is empty; a hidden provider's reading is not shown but still
  // dates the footer.
  Leitura antigo = codexOk();
  antigo.provedor = A;
  antigo.lido_em = kAgora - 7200;
  // Both readings are answered together; the refresh is then released and waited for.
  nucleo->responder({codexOk(), antigo});
  nucleo->segurar(false);
  ASSERT_TRUE(esperar([&] { return !estado->lendo(); }));
  // Antigravity is hidden and Claude has no reading, so only the Codex card remains on the all
  // tab.
  estado->setVisiveis({C, X});
  EXPECT_NE(bloco("resumo-codex"), nullptr);
  EXPECT_EQ(bloco("resumo-claude"), nullptr);
  EXPECT_EQ(bloco("resumo-antigravity"), nullptr);
  EXPECT_EQ(texto(popup.get(), "idade"), "lido há 1 min · oficial");
  estado->setAba(Aba::claude);
  EXPECT_EQ(texto(conteudo(), "vazio"), "Sem leitura ainda");

  // No visible provider: only the all tab, and it is empty.
  estado->setVisiveis({});
  EXPECT_EQ(popup->findChild<QTabBar*>("abas")->count(), 1);
  EXPECT_EQ(texto(conteudo(), "vazio"), "Sem leitura ainda");
}

TEST_F(PopupTest, TabsFollowVisibleProvidersAndCardsSelectTheirTab) {
  abrir({codexOk()});
  auto* abas = popup->findChild<QTabBar*>("abas");
  ASSERT_EQ(abas->count(), 4);
  EXPECT_EQ(abas->tabText(0).toStdString(), "Todos");
  EXPECT_EQ(abas->tabText(3).toStdString(), "Antigravity");

  // Clicking a card sets the state's tab, and the tab bar follows; setting the tab bar sets the
  // state, so the link works both ways.
  QTest::mouseClick(bloco("resumo-codex"), Qt::LeftButton, {}, QPoint(20, 5));
  EXPECT_EQ(estado->aba(), Aba::codex);
  EXPECT_EQ(abas->currentIndex(), 2);
  abas->setCurrentIndex(1);
  EXPECT_EQ(estado->aba(), Aba::claude);

  // Hiding the selected tab's provider and reopening lands on all providers.
  popup->hide();
  estado->setVisiveis({X, A});
  // Claude's tab is selected but Claude is now hidden, so reopening falls back to the all tab and
  // shows three tabs.
  popup->abrirEm({0, 0});
  EXPECT_EQ(estado->aba(), Aba::todos);
  EXPECT_EQ(abas->count(), 3);
}

TEST_F(PopupTest, FooterAgeTurnsGreyAfterThreeRefreshPeriodsAndRefreshCannotBePressedTwice) {
  Leitura l = codexOk();
  // 900 s is three refresh periods at 300 s each and still uses the secondary colour; 901 s turns
  // the footer the darkened grey.
  l.lido_em = kAgora - 900;
  abrir({l});
  EXPECT_EQ(corDoTexto(popup.get(), "idade"), secundaria(popup->palette()));
  l.lido_em = kAgora - 901;
  nucleo->responder({l});
  estado->atualizar();
  ASSERT_TRUE(esperar([&] { return !estado->lendo(); }));
  EXPECT_TRUE(
      parecidas(corDoTexto(popup.get(), "idade"), paraTexto(clara(Cores::apagado), popup->palette())));
  EXPECT_NE(corDoTexto(popup.get(), "idade"), secundaria(popup->palette()));

  auto* atualizar = popup->findChild<QToolButton*>("atualizar");
  nucleo->segurar(true);
  const int antes = nucleo->atualizacoes();
  QTest::mouseClick(atualizar, Qt::LeftButton);
  // The held refresh keeps `lendo()` true, so the button is disabled and the spinner shows.
  ASSERT_TRUE(estado->lendo());
  EXPECT_FALSE(atualizar->isEnabled());
  EXPECT_TRUE(popup->findChild<QWidget*>("giro")->isVisible());
  QTest::mouseClick(atualizar, Qt::LeftButton);
  // Neither this second click nor a direct `atualizar` during the refresh starts another one, so
  // the count rises by exactly one.
  estado->atualizar();
  nucleo->segurar(false);
  ASSERT_TRUE(esperar([&] { return !estado->lendo(); }));
  EXPECT_EQ(nucleo->atualizacoes(), antes + 1);
  EXPECT_TRUE(atualizar->isEnabled());
  EXPECT_FALSE(popup->findChild<QWidget*>("giro")->isVisible());
}

TEST_F(PopupTest, TheDatabaseBannerAndTheMenuInEnglish) {
  // Set before the state is built, so the database error is seen at construction and fills the
  // banner.
  nucleo->erro_ = "disk I/O error";
  estado = criar({codexOk()}, shell::Lingua::en);
  popup = std::make_unique<Popup>(*estado);
  popup->abrirEm({0, 0});
  EXPECT_EQ(texto(popup.get(), "banner"),
            "Couldn't open the Varnel database: disk I/O error. The meter works, but keeps no history.");
  EXPECT_EQ(texto(popup.get(), "idade"), "read 1m ago · official");

  QStringList itens;
  // The menu's items are checked after `aboutToShow`, as it would be before showing; the empty
  // entry between pipes is an action with no text.
  emit popup->menu()->aboutToShow();
  for (QAction* a : popup->menu()->actions())
    itens << a->text();
  EXPECT_EQ(itens.join('|').toStdString(), "Settings…|Open Varnel||Quit the meter");
}

// A notification service that never answers holds its post for as long as
// it likes; the views go on drawing meanwhile.
TEST_F(PopupTest, ANotificationThatNeverReturnsDoesNotHoldThePopup) {
  std::mutex mu;
  std::condition_variable cv;
  bool solto = false, postando = false;
  auto notificacoes = std::make_unique<shell::Notificacoes>(
      [&](const std::string&, const std::string&) -> std::optional<std::string> {
        std::unique_lock lk(mu);
        postando = true;
        cv.notify_all();
        cv.wait(lk, [&] { return solto; });
        return std::nullopt;
      },
      [](const std::string&) {});

  auto o = opcoes();
  // Notices from a refresh go to the blocking notifier; the stub's answer carries one notice for
  // Codex's weekly window.
  o.enviar = [&](std::vector<Aviso> a) { notificacoes->enviar(std::move(a)); };
  nucleo->responder({codexOk()}, {}, {Aviso{X, "semanal", "80", kAgora + 302400, "Codex · semanal em 63%"}});
  // Building the state starts a refresh by itself, with no call to `atualizar`.
  estado = std::make_unique<shell::Estado>(o);
  ASSERT_TRUE(esperar([&] { return !estado->lendo(); }));
  {
    std::unique_lock lk(mu);
    // Waits up to 5 s for the post to begin, so the popup is then built and used while the post is
    // still blocked.
    ASSERT_TRUE(cv.wait_for(lk, 5s, [&] { return postando; }));
  }
  popup = std::make_unique<Popup>(*estado);
  popup->abrirEm({0, 0});
  QTest::mouseClick(bloco("resumo-codex"), Qt::LeftButton, {}, QPoint(20, 5));
  EXPECT_EQ(estado->aba(), Aba::codex);
  // The card click and the redraw work while the post is still blocked.
  EXPECT_NE(bloco("janela-semanal"), nullptr);
  {
    std::lock_guard lk(mu);
    solto = true;
  }
  // Releases the blocked post before the notifier is destroyed, so the callback can return.
  cv.notify_all();
  notificacoes.reset();
}

}  // namespace
}  // namespace zn::views

namespace zn::views {
namespace {

TEST_F(PopupTest, WithoutATrayClosingTheWindowAsksWhetherToQuitAndATrayTakesThePopupBack) {
  abrir({codexOk()});
  // Window mode drops the `Qt::Popup` flag, hides the popup and gives it a title.
  popup->usarComoJanela(true);
  EXPECT_FALSE(popup->isVisible());
  EXPECT_FALSE(popup->windowFlags().testFlag(Qt::Popup));
  EXPECT_EQ(popup->windowTitle().toStdString(), "Varnel Medidor");
  int pedidos = 0;
  QObject::connect(popup.get(), &Popup::sairPedido, [&] { ++pedidos; });
  for (const bool sai : {false, true}) {
    int perguntas = 0;
    // Closing asks `perguntarSair` once; only a true answer emits `sairPedido`, and the window
    // hides either way.
    popup->perguntarSair = [&] {
      ++perguntas;
      return sai;
    };
    popup->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup.get()));
    popup->close();
    EXPECT_EQ(perguntas, 1);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(pedidos, sai ? 1 : 0) << "keeping it running asks for nothing more";
  }

  // A tray appeared: the popup of the icon again, which closes without asking.
  popup->usarComoJanela(false);
  EXPECT_TRUE(popup->windowFlags().testFlag(Qt::Popup));
  // Back in popup mode a close must not ask, so `pedidos` stays at the one quit request from
  // above.
  popup->perguntarSair = [] {
    ADD_FAILURE() << "asked with a tray";
    return true;
  };
  popup->abrirEm({0, 0});
  ASSERT_TRUE(QTest::qWaitForWindowExposed(popup.get()));
  popup->close();
  EXPECT_EQ(pedidos, 1);
}

}  // namespace
}  // namespace zn::views

namespace zn::views {
namespace {

// Every small text of the popup, in both palettes, for readings in every
// band and outdated or estimated: 4.5:1 or better against the window.
TEST_F(PopupTest, SmallTextKeepsAContrastOfAtLeastFourAndAHalfToOneInBothPalettes) {
  Leitura acima = codexOk();
  // Claude's reading is outdated with an estimated weekly window; Codex stays over its pace.
  Leitura velha = codexOk();
  velha.provedor = C;
  velha.desatualizada = true;
  velha.janelas[1].origem = Origem::estimado;
  Leitura atencao = codexOk();
  atencao.provedor = A;
  atencao.janelas[1].usado_pct = 20;  // pace 40 %: good
  for (const QPalette& paleta : {paletaClara(), paletaEscura()}) {
    for (const Aba aba : {Aba::todos, Aba::claude, Aba::codex, Aba::antigravity}) {
      abrir({velha, acima, atencao}, aba);
      // Set after opening, then events are processed so the new palette reaches every child label.
      popup->setPalette(paleta);
      QApplication::processEvents();
      const QColor fundo = popup->palette().color(QPalette::Window);
      for (const QLabel* l : popup->findChildren<QLabel*>()) {
        if (!l->isVisible() || l->text().isEmpty()) continue;
        const auto* selo = dynamic_cast<const Selo*>(l);
        // A badge paints its own colour, so that is what is measured; other labels use their
        // palette's window text.
        const QColor cor = selo ? selo->cor() : l->palette().color(QPalette::WindowText);
        // `contraste` is expected to give the ratio between the two colours, here required to be
        // at least 4.5.
        EXPECT_GE(contraste(cor, fundo), 4.5)
            << l->objectName().toStdString() << " \"" << l->text().toStdString() << "\" on "
            << fundo.name().toStdString();
      }
    }
  }
}

}  // namespace
}  // namespace zn::views
