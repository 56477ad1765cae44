/*
 * Exercises the settings window and the XDG login entry it uses. The fixture builds a state with
 * no readings, a fake login item and a shown window. Each test finds widgets by object name and
 * drives them the way a user would. It then checks the state's getters and the preferences the
 * core stored, which can differ: a switched-off alert keeps its threshold in the state but stores
 * nothing. The last test writes and reads real autostart files in a temporary folder.
 */
#include <QTest>
#include "zn/views/preferencias.hpp"

#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>
#include <QTest>

#include "apoio.hpp"
#include "zn/shell/entrega.hpp"
#include "zn/views/paleta.hpp"

namespace zn::views {
namespace {

using namespace teste;
constexpr auto C = Provedor::claude;
constexpr auto A = Provedor::antigravity;

// A login item that answers as told.
class InicioFalso : public InicioSessao {
 public:
  // Public so a test can set `falha` before clicking; with `falha` set, neither method changes
  // `ativo_` and both return the message.
  bool ativo_ = false;
  std::optional<std::string> falha;
  std::optional<std::string> registrar() override {
    if (!falha) ativo_ = true;
    return falha;
  }
  std::optional<std::string> desregistrar() override {
    if (!falha) ativo_ = false;
    return falha;
  }
  bool ativo() const override { return ativo_; }
};

class PreferenciasTest : public ViewsTest {
 protected:
  std::unique_ptr<shell::Estado> estado = criar({});
  // The window takes ownership through the unique_ptr on the next line; this raw pointer stays
  // usable while `janela` lives. Members initialise in declaration order, so `estado` and `inicio`
  // must stay above `janela`.
  InicioFalso* inicio = new InicioFalso;
  Preferencias janela{*estado, std::unique_ptr<InicioSessao>(inicio)};

  PreferenciasTest() {
    // A fixed English locale makes the fields show "87.5" with a dot; the destructor restores the
    // system locale so later tests see their usual format.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    janela.show();
  }
  ~PreferenciasTest() override { QLocale::setDefault(QLocale::system()); }

  QLineEdit* campo(int i) { return janela.findChild<QLineEdit*>(QStringLiteral("limite-%1").arg(i)); }
  QCheckBox* caixa(const QString& nome) { return janela.findChild<QCheckBox*>(nome); }
  // setText alone does not emit editingFinished, so the signal is sent by hand to reach the save
  // path a user triggers on leaving the field.
  void digitar(int i, const QString& texto) {
    campo(i)->setText(texto);
    emit campo(i)->editingFinished();
  }
};

TEST_F(PreferenciasTest, ThresholdsAreClampedToTheirRowsRangeAndUnreadableTextIsIgnored) {
  struct Caso {
    int linha;
    const char* digitado;
    double guardado;
    const char* mostrado;
  };
  // The order matters: the "abc" case expects 87.5 because the case before it stored 87.5 in row
  // 1, and unreadable text leaves the stored value. Ranges traced here: row 0 tops at 100, row 2
  // spans 50 to 300, row 3 starts at 1.
  const Caso casos[] = {
      {0, "150", 100, "100"}, {2, "20", 50, "50"},       {2, "400", 300, "300"},
      {3, "0", 1, "1"},       {1, "87.5", 87.5, "87.5"}, {1, "abc", 87.5, "87.5"},
  };
  // Getters indexed by field row, so row 0 is semanal80, row 1 semanal95, row 2 ritmada and row 3
  // cincoH.
  const std::array<const ajustes::Alerta& (shell::Estado::*)() const, 4> ler{
      &shell::Estado::semanal80, &shell::Estado::semanal95, &shell::Estado::ritmada, &shell::Estado::cincoH};
  for (const Caso& c : casos) {
    digitar(c.linha, QString::fromLatin1(c.digitado));
    EXPECT_EQ(((*estado).*ler[c.linha])().pct, c.guardado) << c.digitado;
    EXPECT_EQ(campo(c.linha)->text().toStdString(), c.mostrado) << c.digitado;
  }
  // The last values typed into rows 0 and 2 (150 and 400) reached the core already clamped.
  EXPECT_EQ(nucleo->prefs().semanal80, 100.0);
  EXPECT_EQ(nucleo->prefs().ritmada, 300.0);
}

TEST(TextoDoLimite, OneDecimalAtMostInTheUsersNumberFormat) {
  const QLocale pt(QLocale::Portuguese, QLocale::Brazil), en(QLocale::English, QLocale::UnitedStates);
  EXPECT_EQ(textoDoLimite(87.5, pt).toStdString(), "87,5");
  EXPECT_EQ(textoDoLimite(87.5, en).toStdString(), "87.5");
  EXPECT_EQ(textoDoLimite(80, pt).toStdString(), "80");
  // 87.25 keeps one decimal, so four characters; only the prefix is checked because the rounded
  // digit is left open.
  EXPECT_EQ(textoDoLimite(87.25, en).toStdString().substr(0, 3), "87.");
  EXPECT_EQ(textoDoLimite(87.25, en).size(), 4);
  EXPECT_EQ(lerLimite("87,5", pt, 1, 100), 87.5);
  // In Portuguese the dot groups thousands, so "1.000" reads as 1000 and is clamped to the maximum
  // of 100.
  EXPECT_EQ(lerLimite("1.000", pt, 1, 100), 100.0);
  EXPECT_EQ(lerLimite("", pt, 1, 100), std::nullopt);
  EXPECT_EQ(lerLimite("nan", en, 1, 100), std::nullopt);
}

TEST_F(PreferenciasTest, AnAlertSwitchedOffGreysItsFieldAndKeepsItsThreshold) {
  caixa("ligado-1")->setChecked(false);
  EXPECT_FALSE(campo(1)->isEnabled());
  EXPECT_EQ(nucleo->prefs().semanal95, std::nullopt);
  EXPECT_EQ(estado->semanal95().pct, 95);
  caixa("ligado-1")->setChecked(true);
  EXPECT_TRUE(campo(1)->isEnabled());
  EXPECT_EQ(nucleo->prefs().semanal95, 95.0);
}

TEST_F(PreferenciasTest, ProviderSwitchesKeepTheFixedOrder) {
  for (const char* p : {"provedor-claude", "provedor-codex", "provedor-antigravity"})
    caixa(p)->setChecked(false);
  EXPECT_TRUE(estado->visiveis().empty());
  EXPECT_TRUE(nucleo->prefs().provedores.empty());
  caixa("provedor-antigravity")->setChecked(true);
  caixa("provedor-claude")->setChecked(true);
  // Antigravity was switched on before Claude, yet both lists come out as C then A.
  EXPECT_EQ(estado->visiveis(), (std::vector<Provedor>{C, A}));
  EXPECT_EQ(nucleo->prefs().provedores, (std::vector<Provedor>{C, A}));
}

TEST_F(PreferenciasTest, TheStepperStaysWithinOneAndThirtyAndEachStepRefreshes) {
  auto* passo = janela.findChild<QSpinBox*>("intervalo");
  const int antes = nucleo->atualizacoes();
  // 35 is clamped to 30; at 30, stepUp changes nothing more.
  passo->setValue(35);
  EXPECT_EQ(estado->intervaloMin(), 30);
  ASSERT_TRUE(esperar([&] { return nucleo->atualizacoes() == antes + 1 && !estado->lendo(); }));
  passo->stepUp();
  EXPECT_EQ(estado->intervaloMin(), 30);
  passo->setValue(0);
  EXPECT_EQ(estado->intervaloMin(), 1);
  EXPECT_EQ(janela.findChild<QLabel*>("rotuloIntervalo")->text().toStdString(), "Atualizar a cada 1 min");
}

TEST_F(PreferenciasTest, ATypedIntervalIsSavedOnceWhenEditingEnds) {
  auto* passo = janela.findChild<QSpinBox*>("intervalo");
  int mudancas = 0;
  QObject::connect(estado.get(), &shell::Estado::intervaloMinChanged, [&] { ++mudancas; });
  passo->setFocus();
  // Ctrl+A selects the field's text so the typed "12" replaces it; the change is counted only on
  // Return.
  QTest::keyClick(passo, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(passo, "12");
  EXPECT_EQ(mudancas, 0) << "nothing saved while typing";
  QTest::keyClick(passo, Qt::Key_Return);
  EXPECT_EQ(mudancas, 1);
  EXPECT_EQ(estado->intervaloMin(), 12);
}

TEST_F(PreferenciasTest, ALoginFailureIsShownInRedAndTheSwitchShowsTheRealState) {
  inicio->falha = "Não consegui criar a entrada de início de sessão: Permission denied";
  caixa("login")->setChecked(true);
  // The switch shows what ativo() reports after the failed registration, not the click.
  EXPECT_FALSE(caixa("login")->isChecked());
  EXPECT_EQ(texto(&janela, "erroLogin"), *inicio->falha);
  EXPECT_TRUE(janela.findChild<QLabel*>("erroLogin")->isVisible());
  EXPECT_TRUE(
      parecidas(corDoTexto(&janela, "erroLogin"),
                paraTexto(qcor(shell::Cores::vermelho.em(aparenciaDe(janela.palette()))), janela.palette())));

  inicio->falha.reset();
  caixa("login")->setChecked(true);
  EXPECT_TRUE(caixa("login")->isChecked());
  EXPECT_FALSE(janela.findChild<QLabel*>("erroLogin")->isVisible());
  EXPECT_EQ(janela.erroLogin(), std::nullopt);
}

TEST(AutostartXdg, WritesAnEntryThatRunsTheMeterAndRemovesIt) {
  app();
  PastaTemporaria pasta;
  // Spaces, quotes, a dollar sign, a percent sign and a backslash in the path; reading the entry
  // back must still give this one argument.
  const std::string programa = (pasta / "meu \"medidor\" $1 100%\\x").string();
  AutostartXdg inicio(pasta / "config", programa);
  EXPECT_FALSE(inicio.ativo());
  // Removing when no entry exists still reports no error.
  EXPECT_EQ(inicio.desregistrar(), std::nullopt);

  ASSERT_EQ(inicio.registrar(), std::nullopt);
  EXPECT_TRUE(inicio.ativo());
  EXPECT_EQ(inicio.entrada(), pasta / "config/autostart/com.varnel.medidor.desktop");
  // The entry's command is exactly the program, read back as a launcher would.
  EXPECT_EQ(shell::comandoDaEntrada(ler_arquivo(inicio.entrada())), std::vector<std::string>{programa});

  ASSERT_EQ(inicio.desregistrar(), std::nullopt);
  EXPECT_FALSE(inicio.ativo());

  // An entry the desktop switched off, in either of the two ways.
  const std::pair<const char*, bool> entradas[] = {
      {"Hidden=true\n", false},
      {"X-GNOME-Autostart-enabled=false\n", false},
      {"X-GNOME-Autostart-enabled = false\n", false},
      {"X-GNOME-Autostart-enabled=true\nHidden=false\n", true},
  };
  // Each write replaces the entry by hand; ativo() must honour Hidden and
  // X-GNOME-Autostart-enabled, with or without spaces around the equals sign.
  for (const auto& [chaves, ligada] : entradas) {
    escrever_arquivo(inicio.entrada(), std::string("[Desktop Entry]\nType=Application\nExec=x\n") + chaves);
    EXPECT_EQ(inicio.ativo(), ligada) << chaves;
  }

  // A file where the folder should be: the failure is reported, not thrown.
  escrever_arquivo(pasta / "ruim/autostart", "");
  AutostartXdg ruim(pasta / "ruim", programa);
  const auto erro = ruim.registrar();
  ASSERT_TRUE(erro);
  EXPECT_FALSE(ruim.ativo());
}

}  // namespace
}  // namespace zn::views
