// The popup laid out in the user's font at 10, 11 and 12 points, in both
// languages, with the longest texts the views show: every tab whole without
// scroll arrows, every label given the room its text needs (a wrapped title
// on two lines only when one does not do), and the "outdated" tag centred on
// its row.
#include <QAbstractButton>
#include <QLayout>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include "apoio.hpp"
#include "zn/views/popup.hpp"
#include "zn/views/preferencias.hpp"

namespace zn::views {
namespace {

using namespace teste;
using shell::Aba;

// Builds a window whose reset is `reinicia` seconds after `kAgora`, always with a 10080-minute
// (7-day) length whatever the id; for example, `reinicia` 2 * 3600 resets two hours after
// `kAgora`.
Janela janela(std::string id, std::string rotulo, double pct, std::int64_t reinicia, Origem origem) {
  return Janela{std::move(id), std::move(rotulo), pct, kAgora + reinicia, 10080, origem};
}

// Antigravity's longest group title, outdated and estimated; Claude over
// its pace, so the exhaustion line shows too.
std::vector<Leitura> leiturasLongas() {
  // Codex has no windows and a time-out state, so its tab shows a message rather than bars; Claude
  // and Codex were read 120 s before `kAgora`, Antigravity three days before.
  return {
      Leitura{Provedor::claude,
              {janela("5h", "Sessão (5 h)", 64, 2 * 3600, Origem::oficial),
               janela("semanal", "7 dias", 91, 5 * 86400, Origem::oficial)},
              kAgora - 120,
              EstadoLeitura::ok(),
              false},
      Leitura{Provedor::codex, {}, kAgora - 120, EstadoLeitura::tempoEsgotado(), true},
      Leitura{Provedor::antigravity,
              {janela("semanal:Claude e GPT", "Claude e GPT (7 dias)", 55, 2 * 86400, Origem::estimado),
               janela("semanal:Gemini", "Gemini (7 dias)", 12, 2 * 86400, Origem::oficial)},
              kAgora - 3 * 86400,
              EstadoLeitura::pastaNaoConfiavel(),
              true},
  };
}

class LayoutTest : public ViewsTest {
 protected:
  // Each test sets the application-wide font; restoring it here keeps 10, 11 or 12 pt from leaking
  // into later tests.
  ~LayoutTest() override { QApplication::setFont(fonteOriginal); }
  // Captured when the fixture is built, before any test body changes the font; every loop
  // iteration starts from it, so only the point size varies.
  QFont fonteOriginal = QApplication::font();
};

// Labels and buttons of `janela` that do not get the room their text needs.
std::vector<std::string> rotulosCortados(const QWidget& janela) {
  std::vector<std::string> faltas;
  for (const QLabel* l : janela.findChildren<QLabel*>()) {
    if (!l->isVisible() || l->text().isEmpty()) continue;
    const std::string nome = l->objectName().toStdString() + " \"" + l->text().toStdString() + "\"";
    // A wrapping label must be at least as tall as its text needs at its current width; a
    // single-line label must be as wide as the text's advance in its own font.
    if (l->wordWrap() ? l->height() < l->heightForWidth(l->width())
                      : l->width() < QFontMetrics(l->font()).horizontalAdvance(l->text()))
      faltas.push_back("cut: " + nome);
  }
  for (const QAbstractButton* b : janela.findChildren<QAbstractButton*>()) {
    // `sizeHint` includes the button's padding and icon, so a button narrower than that is
    // reported even if its bare text would fit.
    if (b->isVisible() && b->width() < b->sizeHint().width())
      faltas.push_back("button cut: " + b->text().toStdString());
  }
  return faltas;
}

// What does not fit in `popup`, one line per fault; empty when all fits.
std::vector<std::string> naoCabe(const Popup& popup) {
  std::vector<std::string> faltas;
  // Dereferenced without a check: the popup is expected always to have a tab bar named "abas".
  const auto* abas = popup.findChild<QTabBar*>("abas");
  // The tab bar shows its scroll arrows as tool-button children; any visible one means the tabs
  // overflowed.
  for (const QToolButton* b : abas->findChildren<QToolButton*>())
    if (b->isVisible()) faltas.push_back("the tab bar shows scroll arrows");
  for (int i = 0; i < abas->count(); ++i) {
    const int preciso = QFontMetrics(abas->font()).horizontalAdvance(abas->tabText(i));
    // Requires 4 px beyond the text's advance; for example, a 60 px title in a 63 px tab is
    // reported.
    if (abas->tabRect(i).width() < preciso + 4)
      faltas.push_back("tab cut: " + abas->tabText(i).toStdString());
  }
  const QRect area = popup.rect();
  for (const QLabel* l : popup.findChildren<QLabel*>()) {
    if (!l->isVisible() || l->text().isEmpty()) continue;
    const std::string nome = l->objectName().toStdString() + " \"" + l->text().toStdString() + "\"";
    const QFontMetrics fm(l->font());
    const int umaLinha = fm.horizontalAdvance(l->text());
    if (l->wordWrap()) {
      if (l->height() < l->heightForWidth(l->width())) faltas.push_back("clipped: " + nome);
      const int margens = l->contentsMargins().left() + l->contentsMargins().right();
      // Flags a label that is two or more lines tall while its text plus horizontal margins would
      // fit on one line; with a 17 px line spacing, a 34 px height and 120 + 4 px of text in a 200
      // px label, it is reported.
      if (umaLinha + margens <= l->width() && l->height() >= 2 * fm.lineSpacing())
        faltas.push_back("wrapped with room to spare: " + nome);
    } else if (l->width() < std::min(l->sizeHint().width(), umaLinha)) {
      faltas.push_back("cut: " + nome);
    }
    // The label's rectangle, mapped into popup coordinates, must lie wholly inside the popup.
    if (!area.contains(QRect(l->mapTo(&popup, QPoint(0, 0)), l->size())))
      faltas.push_back("outside the popup: " + nome);
  }
  // A window title on two lines while its row had room for one.
  for (const QLabel* titulo : popup.findChildren<QLabel*>("titulo")) {
    const QFontMetrics fm(titulo->font());
    // Titles shorter than two lines did not wrap and need no check.
    if (!titulo->isVisible() || titulo->height() < 2 * fm.lineSpacing()) continue;
    // Takes the first item of the title's parent layout as the row that holds the title; the
    // spacers in that row are the width the title could still have taken.
    const QLayout* linha = titulo->parentWidget()->layout()->itemAt(0)->layout();
    int folga = 0;
    for (int i = 0; i < linha->count(); ++i)
      if (linha->itemAt(i)->spacerItem()) folga += linha->itemAt(i)->geometry().width();
    // The wrap was avoidable if the spacers could absorb the overflow: text 300 px, title 240 px,
    // spacers 70 px gives 60 ≤ 70, so it is reported.
    if (fm.horizontalAdvance(titulo->text()) - titulo->width() <= folga)
      faltas.push_back("title wrapped with room to spare: " + titulo->text().toStdString());
  }
  // The outdated tag on the middle of its title.
  for (const QLabel* tag : popup.findChildren<QLabel*>("desatualizada")) {
    if (!tag->isVisible()) continue;
    const QWidget* bloco = tag->parentWidget();
    const QLabel* titulo = bloco->findChild<QLabel*>("titulo");
    if (!titulo) continue;
    const int centroTag = tag->mapTo(bloco, tag->rect().center()).y();
    const int centroTitulo = titulo->mapTo(bloco, titulo->rect().center()).y();
    // Centres are compared in the block's coordinates, with up to 2 px of rounding allowed.
    if (std::abs(centroTag - centroTitulo) > 2) faltas.push_back("outdated tag off the middle of its title");
  }
  return faltas;
}

// Covers 3 sizes × 2 languages × 4 tabs, 24 layouts in all; the state and popup are rebuilt for
// each so every layout starts from scratch.
TEST_F(LayoutTest, TheLongestTextsFitAtTenElevenAndTwelvePointsInBothLanguages) {
  for (const int pontos : {10, 11, 12}) {
    for (const auto lingua : {shell::Lingua::pt, shell::Lingua::en}) {
      QFont f = fonteOriginal;
      f.setPointSize(pontos);
      // Set before the state and popup are built, so their widgets take the new size when they are
      // created.
      QApplication::setFont(f);
      for (const Aba aba : {Aba::todos, Aba::claude, Aba::codex, Aba::antigravity}) {
        auto estado = criar(leiturasLongas(), lingua);
        estado->setAba(aba);
        Popup popup(*estado);
        popup.setPalette(paletaClara());
        popup.abrirEm({0, 0});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
        // Lets pending events run for 50 ms before any geometry is read.
        QTest::qWait(50);
        for (const std::string& falta : naoCabe(popup))
          ADD_FAILURE() << pontos << " pt, " << (lingua == shell::Lingua::pt ? "pt" : "en") << ", tab "
                        << static_cast<int>(aba) << ": " << falta;
      }
    }
  }
}

TEST_F(LayoutTest, TheSettingsWindowFitsAtTenElevenAndTwelvePointsInBothLanguages) {
  for (const int pontos : {10, 11, 12}) {
    for (const auto lingua : {shell::Lingua::pt, shell::Lingua::en}) {
      QFont f = fonteOriginal;
      f.setPointSize(pontos);
      QApplication::setFont(f);
      // The settings window needs no readings; autostart writes under the test folder's "config"
      // and points at the given program path.
      auto estado = criar({}, lingua);
      Preferencias janela(*estado,
                          std::make_unique<AutostartXdg>(pasta / "config", "/usr/bin/varnel-medidor"));
      janela.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
      // Lets the window's pending events run for 20 ms before sizes are measured.
      QTest::qWait(20);
      for (const std::string& falta : rotulosCortados(janela))
        ADD_FAILURE() << pontos << " pt, " << (lingua == shell::Lingua::pt ? "pt" : "en") << ": " << falta;
    }
  }
}

}  // namespace
}  // namespace zn::views
