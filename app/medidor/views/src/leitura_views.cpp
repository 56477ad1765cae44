/*
 * Builds the popup's widgets for usage readings from the values passed in, keeping no state
 * between calls. resumoView makes a clickable card from the worst weekly window. janelaView makes
 * a block for one window, with a bar coloured by its pace band. leituraView fills a given column
 * with a reading's message, an optional terminal button and one block per window. Colours come
 * from shell colour sets resolved against the palette and adjusted for text contrast, and each
 * widget gets an object name so it can be found by that name.
 */
#include "leitura_views.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "partes.hpp"
#include "zn/formato.hpp"
#include "zn/shell/cores.hpp"
#include "zn/shell/lingua.hpp"
#include "zn/usage/limites.hpp"
#include "zn/usage/medidor.hpp"
#include "zn/views/popup.hpp"

namespace zn::views {
namespace {

using shell::Cores;
using shell::Textos;

QString q(const std::string& s) {
  return QString::fromStdString(s);
}

QString desatualizadaTexto() {
  return q(Textos::t("desatualizada", "outdated"));
}

QVBoxLayout* coluna(QWidget* w, int espaco) {
  auto* c = new QVBoxLayout(w);
  // Zero margins, so only the spacing separates the rows.
  c->setContentsMargins(0, 0, 0, 0);
  c->setSpacing(espaco);
  return c;
}

// The popup's layout has a fixed width and does not pass a wrapped label's
// height for its width up through the rows: the title is given here the
// width its row leaves (all it needs when that is enough for one line) and
// the height its text takes at that width.
void ajustarTitulo(QLabel* titulo, const QHBoxLayout& linha) {
  // Sums the size hints of the row's other widgets; stretches have no widget and are left out.
  int outros = 0;
  int itens = 0;
  for (int i = 0; i < linha.count(); ++i) {
    QWidget* w = linha.itemAt(i)->widget();
    if (w == nullptr || w == titulo) continue;
    outros += w->sizeHint().width();
    ++itens;
  }
  // 24 is taken off the popup width, plus one spacing per other widget: if kLargura − 24 is 296,
  // with other widgets of 40 and 30 and spacing 6, the title gets 296 − 70 − 12 = 214.
  const int livre = Popup::kLargura - 24 - outros - linha.spacing() * itens;
  // Never wider than the title's one-line width, and never narrower than its minimum hint even
  // when the row is full, so a long title wraps instead of being squeezed away.
  const int largura =
      std::min(titulo->sizeHint().width(), std::max(livre, titulo->minimumSizeHint().width()));
  titulo->setFixedWidth(largura);
  // Setting the minimum height by hand makes the row tall enough for the wrapped lines.
  titulo->setMinimumHeight(titulo->heightForWidth(largura));
}

}  // namespace

QWidget* resumoView(const Leitura& leitura, std::int64_t agora, const QPalette& paleta,
                    std::function<void()> aoClicar) {
  auto* cartao = new Clicavel(std::move(aoClicar));
  cartao->setObjectName(QStringLiteral("resumo-") + q(provedor_id(leitura.provedor)));
  auto* col = coluna(cartao, 4);
  // When pior is empty, the percentage, bar and caption line are all left out.
  const auto pior = pior_semanal(leitura, agora);

  auto* topo = new QHBoxLayout;
  topo->addWidget(rotulo(q(formato::nome(leitura.provedor)), Estilo::callout, {}, QFont::DemiBold));
  topo->addStretch();
  if (pior) {
    auto* pct = rotulo(q(formato::pct(pior->usado_pct)), Estilo::callout);
    pct->setObjectName(QStringLiteral("pct"));
    topo->addWidget(pct);
  }
  col->addLayout(topo);

  if (const auto msg = formato::mensagem(leitura)) {
    auto* m = rotulo(q(*msg), Estilo::caption, secundaria(paleta));
    m->setObjectName(QStringLiteral("mensagem"));
    col->addWidget(m);
  }
  if (pior) {
    const auto r = ritmada_de(*pior, agora);
    // The bar colour follows the pace band; daFaixa is also given whether the reading is outdated.
    const QColor cor = resolver(Cores::daFaixa(faixa_de(r), leitura.desatualizada), paleta);
    auto* barra = new Barra(pior->usado_pct, cor);
    barra->setObjectName(QStringLiteral("barra"));
    col->addWidget(barra);
    // Parts are joined with a middle dot, e.g. "label · pace · outdated", and pace or the outdated
    // mark is dropped when absent.
    QStringList partes{q(formato::rotulo(*pior))};
    if (r) partes << q(formato::ritmada(*r));
    if (leitura.desatualizada) partes << desatualizadaTexto();
    auto* linha = rotulo(partes.join(QStringLiteral(" · ")), Estilo::caption, secundaria(paleta));
    linha->setObjectName(QStringLiteral("linha"));
    col->addWidget(linha);
  }
  return cartao;
}

QWidget* janelaView(const Janela& janela, std::int64_t agora, bool desatualizada, const QPalette& paleta) {
  auto* bloco = new QWidget;
  bloco->setObjectName(QStringLiteral("janela-") + q(janela.id));
  auto* col = coluna(bloco, 4);
  const auto r = ritmada_de(janela, agora);
  const Faixa f = faixa_de(r);
  const QColor corBarra = resolver(Cores::daFaixa(f, desatualizada), paleta);
  // Badge and exhaustion text use the bar colour brought up to text contrast against the palette.
  const QColor c = paraTexto(corBarra, paleta);
  const QColor apagado = paraTexto(resolver(Cores::apagado, paleta), paleta);
  // An outdated block is greyed as a whole.
  const QColor primaria = desatualizada ? apagado : QColor();

  auto* topo = new QHBoxLayout;
  topo->setSpacing(6);
  // LinhaQuandoCabe's size hint is its one-line width, which ajustarTitulo uses as the upper
  // bound.
  auto* titulo = new LinhaQuandoCabe(q(formato::rotulo(janela)));
  estilizar(titulo, Estilo::callout, primaria, QFont::Medium);
  titulo->setObjectName(QStringLiteral("titulo"));
  topo->addWidget(titulo);
  // The outdated mark replaces the badge, so the two never appear together.
  if (desatualizada) {
    auto* d = rotulo(desatualizadaTexto(), Estilo::caption2, apagado);
    d->setObjectName(QStringLiteral("desatualizada"));
    d->setWordWrap(false);
    topo->addWidget(d, 0, Qt::AlignVCenter);
  } else {
    auto* selo = new Selo(q(formato::selo(f)), c);
    selo->setObjectName(QStringLiteral("selo"));
    topo->addWidget(selo, 0, Qt::AlignVCenter);
  }
  topo->addStretch();
  if (const auto origem = formato::rotulo_origem(janela.origem)) {
    auto* o = rotulo(q(*origem), Estilo::caption2, apagado);
    o->setObjectName(QStringLiteral("origem"));
    o->setWordWrap(false);
    topo->addWidget(o, 0, Qt::AlignVCenter);
  }
  auto* pct = rotulo(q(formato::pct(janela.usado_pct)), Estilo::callout, primaria);
  pct->setObjectName(QStringLiteral("pct"));
  pct->setWordWrap(false);
  topo->addWidget(pct, 0, Qt::AlignVCenter);
  // Must run after every widget of the row is added, because it measures them.
  ajustarTitulo(titulo, *topo);
  col->addLayout(topo);

  auto* barra = new Barra(janela.usado_pct, corBarra);
  barra->setObjectName(QStringLiteral("barra"));
  col->addWidget(barra);

  if (janela.reinicia_em) {
    // Time to the reset is the reset moment minus agora, computed with subtrair_saturado.
    auto* rein = rotulo(q(formato::reinicio(subtrair_saturado(*janela.reinicia_em, agora))), Estilo::caption,
                        desatualizada ? apagado : secundaria(paleta));
    rein->setObjectName(QStringLiteral("reinicio"));
    col->addWidget(rein);
  }
  // Pace and exhaustion lines appear only for windows whose id starts with "semanal" and that have
  // a pace value.
  if (r && janela.id.starts_with("semanal")) {
    auto* ritmo =
        rotulo(q(formato::ritmada(*r)), Estilo::caption, desatualizada ? apagado : secundaria(paleta));
    ritmo->setObjectName(QStringLiteral("ritmada"));
    col->addWidget(ritmo);
    if (const auto a = acaba_em_de(janela, agora)) {
      auto* acaba = rotulo(q(formato::acaba_em(subtrair_saturado(*a, agora))), Estilo::caption, c);
      acaba->setObjectName(QStringLiteral("acaba"));
      col->addWidget(acaba);
    }
  }
  return bloco;
}

void leituraView(QVBoxLayout* coluna, const Leitura& leitura, std::int64_t agora, const QPalette& paleta,
                 std::function<void()> abrirTerminal) {
  if (const auto msg = formato::mensagem(leitura)) {
    // An ok reading's message is drawn in the secondary colour; other messages keep the label's
    // default text colour.
    auto* m = rotulo(q(*msg), Estilo::callout, leitura.estado.e_ok() ? secundaria(paleta) : QColor());
    m->setObjectName(QStringLiteral("mensagem"));
    coluna->addWidget(m);
  }
  if (leitura.estado.caso == EstadoLeitura::Caso::pastaNaoConfiavel) {
    auto* b = new QPushButton(q(Textos::t("Abrir no Terminal", "Open in Terminal")));
    b->setObjectName(QStringLiteral("abrirTerminal"));
    // The callback is moved into the lambda and checked before use, so a button without one does
    // nothing.
    QObject::connect(b, &QPushButton::clicked, b, [acao = std::move(abrirTerminal)] {
      if (acao) acao();
    });
    coluna->addWidget(b, 0, Qt::AlignLeft);
  }
  // Blocks are appended in the reading's own window order.
  for (const Janela& j : leitura.janelas)
    coluna->addWidget(janelaView(j, agora, leitura.desatualizada, paleta));
}

}  // namespace zn::views
