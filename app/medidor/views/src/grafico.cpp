/*
 * Plots each usage series as a percentage over the kDias days before agora_, with a 0/50/100
 * scale, day lines named by weekday, dashed guides at the alert thresholds and a tooltip for the
 * nearest reading. ponto() is the single mapping from time and percentage to pixels; tracados(),
 * dica() and paintEvent all go through it, so drawn and hovered points coincide. tracados() turns
 * each series' segments into thinned polylines, coloured by series index, and collects the
 * estimated readings that paintEvent marks as rings.
 */
#include "zn/views/grafico.hpp"

#include <QDateTime>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "zn/formato.hpp"
#include "zn/shell/lingua.hpp"
#include "zn/usage/limites.hpp"
#include "zn/views/paleta.hpp"

namespace zn::views {
namespace {

// Seconds in a day; the chart spans kDias of these ending at agora_.
constexpr std::int64_t kDia = 86'400;
constexpr qreal kMargemBaixo = 14;
constexpr qreal kMargemTopo = 7;
// Hover radius in pixels: a reading farther than this from the cursor gives no tooltip.
constexpr qreal kRaioDica = 12;

// Hues the lines take in order, each readable on its appearance's window
// colour (contrast of 3:1 or more for graphics).
constexpr QRgb kClaras[] = {0x1d4ed8, 0x7e22ce, 0x0f766e, 0xbe185d, 0xb45309};
// Index n picks the same slot in either table; the palette's appearance decides which table.
constexpr QRgb kEscuras[] = {0x60a5fa, 0xc084fc, 0x2dd4bf, 0xf472b6, 0xfbbf24};

QString q(const std::string& s) {
  return QString::fromStdString(s);
}

QString hora(std::int64_t quando) {
  const QDateTime t = QDateTime::fromSecsSinceEpoch(quando);
  // The format follows the interface language, not the system locale: "d MMM HH:mm" in Portuguese,
  // "MMM d, h:mm ap" in English.
  const QLocale local(shell::Textos::t("pt_BR", "en_US").c_str());
  return local.toString(t, shell::Textos::t("d MMM HH:mm", "MMM d, h:mm ap").c_str());
}

// A week of readings every few minutes puts several points in each pixel
// column. Each run of points in one column keeps its first and last and its
// highest and lowest, in their order: the same drawing, drops included, in
// a few points per column.
QPolygonF porColuna(const QPolygonF& pontos) {
  QPolygonF r;
  for (qsizetype i = 0; i < pontos.size();) {
    const qreal coluna = std::floor(pontos[i].x());
    qsizetype fim = i, alto = i, baixo = i;
    while (fim < pontos.size() && std::floor(pontos[fim].x()) == coluna) {
      // The last of equal highs: the one at a reset, so its drop stays
      // vertical.
      if (pontos[fim].y() <= pontos[alto].y()) alto = fim;
      // Strict comparison, so the first of equal lows is kept.
      if (pontos[fim].y() > pontos[baixo].y()) baixo = fim;
      ++fim;
    }
    // Screen y grows downwards, so the highest point has the smallest y. For y values 50, 20, 20,
    // 80, 60, 40 in one column, alto ends at index 2 (the later 20) and baixo at 3 (80), so the
    // column keeps indices 0, 2, 3 and 5. Sorting the two extremes keeps time order; anterior
    // drops repeats when first, extreme and last coincide.
    qsizetype escolhidos[] = {i, std::min(alto, baixo), std::max(alto, baixo), fim - 1};
    qsizetype anterior = -1;
    for (const qsizetype k : escolhidos) {
      if (k != anterior) r << pontos[k];
      anterior = k;
    }
    // Continues with the first point of the next column.
    i = fim;
  }
  return r;
}

QString rotulo(const SerieUso& s) {
  return q(rotulo_da_janela(Janela{s.janela, s.rotulo, 0, std::nullopt, s.duracao_min, Origem::oficial}));
}

}  // namespace

GraficoUso::GraficoUso(std::vector<SerieUso> series, std::int64_t agora, std::vector<double> limites,
                       QWidget* parent)
    : QWidget(parent), series_(std::move(series)), agora_(agora), limites_(std::move(limites)) {
  setObjectName(QStringLiteral("grafico"));
  setFixedHeight(kAltura);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setMouseTracking(true);
}

QColor GraficoUso::corDaLinha(std::size_t n, const QPalette& paleta) {
  const bool escura = aparenciaDe(paleta) == shell::Aparencia::escura;
  // With five hues, series 5 takes series 0's colour again.
  const std::size_t i = n % std::size(kClaras);
  return QColor(escura ? kEscuras[i] : kClaras[i]);
}

QRectF GraficoUso::area() const {
  return QRectF(kMargemEsquerda, kMargemTopo, std::max<qreal>(width() - kMargemEsquerda - 2, 1),
                std::max<qreal>(height() - kMargemTopo - kMargemBaixo, 1));
}

QPointF GraficoUso::ponto(std::int64_t quando, double pct) const {
  const QRectF a = area();
  // x runs from agora_ minus kDias days at the left edge to agora_ at the right and is not
  // clamped; y is clamped to 0 to 100, and a NaN or infinite value sits on the baseline. A reading
  // half the span ago at 50% lands at the area's centre.
  const std::int64_t desde = agora_ - kDias * kDia;
  const double x = static_cast<double>(quando - desde) / static_cast<double>(kDias * kDia);
  const double y = std::isfinite(pct) ? std::clamp(pct, 0.0, 100.0) / 100.0 : 0.0;
  return {a.left() + x * a.width(), a.bottom() - y * a.height()};
}

std::vector<GraficoUso::Tracado> GraficoUso::tracados() const {
  std::vector<Tracado> r;
  for (std::size_t i = 0; i < series_.size(); ++i) {
    const SerieUso& s = series_[i];
    Tracado t{s.janela, corDaLinha(i, palette()), {}, {}};
    for (const auto& trecho : s.trechos) {
      QPolygonF pontos;
      for (const PontoUso& p : trecho) {
        pontos << ponto(p.quando, p.usado_pct);
        // Estimated points are taken before thinning, so each keeps its ring even when porColuna
        // drops it from the line.
        if (p.origem == Origem::estimado) t.estimados.push_back(pontos.back());
      }
      // Each segment stays its own polyline, so gaps between segments are not bridged.
      t.trechos.push_back(porColuna(pontos));
    }
    r.push_back(std::move(t));
  }
  return r;
}

std::optional<QString> GraficoUso::dica(QPointF alvo) const {
  const PontoUso* melhor = nullptr;
  const SerieUso* dona = nullptr;
  // Starts at the hover radius and shrinks to each closer hit; with <=, the later of two equally
  // near readings wins.
  qreal distancia = kRaioDica;
  for (const SerieUso& s : series_) {
    for (const auto& trecho : s.trechos) {
      for (const PontoUso& p : trecho) {
        const QPointF v = ponto(p.quando, p.usado_pct) - alvo;
        const qreal d = std::hypot(v.x(), v.y());
        if (d <= distancia) {
          distancia = d;
          melhor = &p;
          dona = &s;
        }
      }
    }
  }
  if (!melhor) return std::nullopt;
  QString texto = rotulo(*dona) + QStringLiteral(": ") + q(formato::pct(melhor->usado_pct));
  // The origin is added only when formato gives it a label.
  if (const auto origem = formato::rotulo_origem(melhor->origem))
    texto += QStringLiteral(" (") + q(*origem) + ")";
  return texto + QStringLiteral(" \u00b7 ") + hora(melhor->quando);
}

void GraficoUso::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF a = area();
  const QColor texto = palette().color(QPalette::WindowText);
  const QColor secundario = secundaria(palette());
  p.setFont(fonte(Estilo::caption2));

  // The scale, the day boundaries and their names.
  p.setPen(QPen(comOpacidade(texto, 0.12), 1));
  p.drawLine(a.bottomLeft(), a.bottomRight());
  p.setPen(secundario);
  for (const int pct : {0, 50, 100}) {
    // ponto is used only for the y of each scale label, which is right-aligned in the left margin.
    const QPointF y = ponto(agora_, pct);
    p.drawText(QRectF(0, y.y() - 6, kMargemEsquerda - 4, 12), Qt::AlignRight | Qt::AlignVCenter,
               QString::number(pct) + "%");
  }
  // The first day line is the local midnight after the window's start, then one per day before
  // agora_, each a faint line with the weekday's short name centred under it.
  QDateTime dia = QDateTime::fromSecsSinceEpoch(agora_ - kDias * kDia);
  dia.setTime(QTime(0, 0));
  const QLocale local(shell::Textos::t("pt_BR", "en_US").c_str());
  for (dia = dia.addDays(1); dia.toSecsSinceEpoch() < agora_; dia = dia.addDays(1)) {
    const qreal x = ponto(dia.toSecsSinceEpoch(), 0).x();
    p.setPen(QPen(comOpacidade(texto, 0.08), 1));
    p.drawLine(QPointF(x, a.top()), QPointF(x, a.bottom()));
    p.setPen(secundario);
    p.drawText(QRectF(x - 20, a.bottom() + 1, 40, kMargemBaixo - 1), Qt::AlignCenter,
               local.toString(dia.date(), QStringLiteral("ddd")));
  }

  // The alert thresholds: faint dashed guides.
  for (const double limite : limites_) {
    const qreal y = ponto(agora_, limite).y();
    p.setPen(QPen(comOpacidade(texto, 0.25), 1, Qt::DashLine));
    p.drawLine(QPointF(a.left(), y), QPointF(a.right(), y));
  }

  // tracados() is rebuilt on every paint, so the colours follow the current palette.
  for (const Tracado& t : tracados()) {
    p.setPen(QPen(t.cor, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    for (const QPolygonF& linha : t.trechos) {
      // A segment thinned to one point has no line to draw, so it shows as a small filled dot.
      if (linha.size() == 1) {
        p.setBrush(t.cor);
        p.drawEllipse(linha.front(), 1.8, 1.8);
        p.setBrush(Qt::NoBrush);
      } else {
        p.drawPolyline(linha);
      }
    }
    // Estimated readings become rings: the window colour fills them inside the line's pen, and
    // they are drawn after the lines so they sit on top.
    p.setBrush(palette().color(QPalette::Window));
    for (const QPointF& e : t.estimados)
      p.drawEllipse(e, 3, 3);
  }
}

void GraficoUso::mouseMoveEvent(QMouseEvent* e) {
  if (const auto texto = dica(e->position())) {
    QToolTip::showText(e->globalPosition().toPoint(), *texto, this);
  } else {
    QToolTip::hideText();
  }
}

void GraficoUso::leaveEvent(QEvent* e) {
  // mouseMoveEvent no longer runs once the cursor leaves, so the tooltip is hidden here.
  QToolTip::hideText();
  QWidget::leaveEvent(e);
}

}  // namespace zn::views
