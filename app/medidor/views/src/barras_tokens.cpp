/*
 * Draws the report's daily token totals as bars, one column per day for the kDias days ending at
 * hoje_, under a one-line summary of the whole period's tokens and cost. area() fixes the plotting
 * rectangle and linha() maps a column to its report line by date; barras(), dica() and paintEvent
 * all work from those two, so bars, tooltips and columns agree on which day each column is. The
 * left margin is the usage chart's, so both line up when stacked.
 */
#include "zn/views/barras_tokens.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "zn/formato.hpp"
#include "zn/formato/relatorio.hpp"
#include "zn/shell/lingua.hpp"
#include "zn/views/grafico.hpp"
#include "zn/views/paleta.hpp"

namespace zn::views {
namespace {

// Room above the bars for the summary line, which paintEvent draws in the top kTopo - 2 pixels.
constexpr qreal kTopo = 16;
constexpr qreal kBaixo = 2;
// Total gap between neighbouring bars, split half on each side of a column.
constexpr qreal kVao = 2;

QString q(const std::string& s) {
  return QString::fromStdString(s);
}

// "950", "12k", "3.4M": a token count short enough for a line of print.
std::string curto(std::int64_t n) {
  char buf[32];
  if (n < 1000) {
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(n));
  } else if (n < 10'000) {
    std::snprintf(buf, sizeof buf, "%.1fk", static_cast<double>(n) / 1e3);
  } else if (n < 1'000'000) {
    std::snprintf(buf, sizeof buf, "%.0fk", static_cast<double>(n) / 1e3);
  } else if (n < 1'000'000'000) {
    std::snprintf(buf, sizeof buf, "%.1fM", static_cast<double>(n) / 1e6);
  } else {
    std::snprintf(buf, sizeof buf, "%.1fB", static_cast<double>(n) / 1e9);
  }
  std::string r = buf;
  // Only the decimal point is swapped, so 3400 reads "3,4k" in Portuguese and "3.4k" otherwise.
  if (shell::Textos::lingua() == shell::Lingua::pt) std::replace(r.begin(), r.end(), '.', ',');
  return r;
}

// The cost as the reports write it: "—" when nothing was priced, "+" after
// it when part was not.
std::string custo(const std::optional<double>& valor, bool parte_sem_preco) {
  // With no priced line there is no sum, so a dash is shown even when some lines lack prices.
  if (!valor) return "\u2014";
  return formato::dolares(*valor) + (parte_sem_preco ? "+" : "");
}

}  // namespace

BarrasTokens::BarrasTokens(std::vector<LinhaRelatorio> dias, Data hoje, QWidget* parent)
    : QWidget(parent), dias_(std::move(dias)), hoje_(hoje) {
  setObjectName(QStringLiteral("barrasTokens"));
  setFixedHeight(kAltura);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setMouseTracking(true);
}

QRectF BarrasTokens::area() const {
  const qreal esquerda = GraficoUso::kMargemEsquerda;
  return QRectF(esquerda, kTopo, std::max<qreal>(width() - esquerda - 2, 1),
                std::max<qreal>(height() - kTopo - kBaixo, 1));
}

const LinhaRelatorio* BarrasTokens::linha(int i) const {
  // Column i is kDias - 1 - i days before hoje_, so the last column is today and the first the
  // oldest. Only the first line starting on that day is returned; lines without an inicio never
  // match.
  const Data dia = somar_dias(hoje_, i - (kDias - 1));
  const auto it = std::find_if(dias_.begin(), dias_.end(),
                               [&](const LinhaRelatorio& l) { return l.inicio && *l.inicio == dia; });
  return it == dias_.end() ? nullptr : &*it;
}

std::vector<QRectF> BarrasTokens::barras() const {
  // The scale is the largest total among all of dias_, not only among the days shown.
  std::int64_t maior = 0;
  for (const LinhaRelatorio& l : dias_)
    maior = std::max(maior, l.tokens.total());
  const QRectF a = area();
  const qreal largura = a.width() / kDias;
  std::vector<QRectF> r;
  for (int i = 0; i < kDias; ++i) {
    const LinhaRelatorio* l = linha(i);
    // Days with no line or no tokens get an empty rectangle, which keeps index i equal to column i
    // and makes paintEvent skip them.
    if (!l || maior <= 0 || l->tokens.total() <= 0) {
      r.emplace_back();
      continue;
    }
    // Heights are proportional to the largest total, never under one pixel: in a 100-pixel-high
    // area with a largest of 40,000, a day of 10,000 is 25 pixels tall and a day of 100 still
    // shows as 1.
    const qreal altura = std::max<qreal>(1, a.height() * static_cast<double>(l->tokens.total()) / maior);
    r.emplace_back(a.left() + i * largura + kVao / 2, a.bottom() - altura, largura - kVao, altura);
  }
  return r;
}

QString BarrasTokens::resumo() const {
  ContagemTokens total;
  std::optional<double> soma;
  bool sem_preco = false;
  // Tokens are summed over every line; the cost sum stays empty until some line has a price, and
  // any line with unpriced parts marks the total with "+".
  for (const LinhaRelatorio& l : dias_) {
    total += l.tokens;
    if (l.custo) soma = soma.value_or(0) + *l.custo;
    sem_preco = sem_preco || !l.sem_preco.empty();
  }
  std::string texto =
      std::to_string(kDias) + shell::Textos::t(" dias: ", " days: ") + curto(total.total()) + " tokens";
  // The cost is left out only when no line was priced and none had unpriced parts.
  if (soma || sem_preco) texto += " \u00b7 " + custo(soma, sem_preco);
  return q(texto);
}

std::optional<QString> BarrasTokens::dica(QPointF ponto) const {
  const QRectF a = area();
  if (ponto.x() < a.left() || ponto.x() >= a.right() || ponto.y() < a.top() || ponto.y() > a.bottom()) {
    return std::nullopt;
  }
  // Same column width as barras(): the x offset over width / kDias, clamped so rounding at the
  // right edge stays in range.
  const int i = std::clamp(static_cast<int>((ponto.x() - a.left()) / (a.width() / kDias)), 0, kDias - 1);
  const Data dia = somar_dias(hoje_, i - (kDias - 1));
  const LinhaRelatorio* l = linha(i);
  // English dates read month/day/year, the others day/month/year.
  const formato::OrdemData ordem = shell::Textos::lingua() == shell::Lingua::en
                                       ? formato::OrdemData{formato::OrdemData::Ordem::mes_dia_ano, '/'}
                                       : formato::OrdemData{formato::OrdemData::Ordem::dia_mes_ano, '/'};
  std::string texto = formato::data(dia, ordem) + ": ";
  // A day with no report line reads "no tokens"; a line with zero tokens still shows its count and
  // cost.
  if (!l) return q(texto + shell::Textos::t("nenhum token", "no tokens"));
  texto += formato::milhares(l->tokens.total()) + " tokens \u00b7 " + custo(l->custo, !l->sem_preco.empty());
  return q(texto);
}

void BarrasTokens::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor texto = palette().color(QPalette::WindowText);
  p.setFont(fonte(Estilo::caption2));
  p.setPen(secundaria(palette()));
  p.drawText(QRectF(0, 0, width(), kTopo - 2), Qt::AlignLeft | Qt::AlignVCenter, resumo());
  const QRectF a = area();
  p.setPen(QPen(comOpacidade(texto, 0.12), 1));
  p.drawLine(a.bottomLeft(), a.bottomRight());
  // The bars in the colour of the chart's first line, today's full, the
  // days before it lighter.
  const QColor cor = GraficoUso::corDaLinha(0, palette());
  const auto lista = barras();
  p.setPen(Qt::NoPen);
  for (std::size_t i = 0; i < lista.size(); ++i) {
    if (lista[i].isEmpty()) continue;
    // The last rectangle is today's column (see linha), drawn at full strength.
    p.setBrush(i + 1 == lista.size() ? cor : comOpacidade(cor, 0.6));
    p.drawRoundedRect(lista[i], 1.5, 1.5);
  }
}

void BarrasTokens::mouseMoveEvent(QMouseEvent* e) {
  if (const auto texto = dica(e->position())) {
    QToolTip::showText(e->globalPosition().toPoint(), *texto, this);
  } else {
    QToolTip::hideText();
  }
}

}  // namespace zn::views
