// The popup's chart of a provider's last days: one line per chosen window of
// its used percentage over time, gaps where the meter was not running, each
// reset as a drop, the alert thresholds as faint guides and an estimated
// figure as a hollow mark. Hovering shows the figure and time under the
// pointer. Drawn with QPainter from the values it is given.
#pragma once

#include <QPointF>
#include <QPolygonF>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

#include "zn/usage/historico.hpp"

namespace zn::views {

class GraficoUso : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::int64_t kDias = 7;
  static constexpr int kAltura = 118;
  // Room left of the lines for the scale; the token bars below line up.
  static constexpr qreal kMargemEsquerda = 34;

  // `series` are the windows to draw, `limites` the alert thresholds in
  // percent; the chart spans the `kDias` days up to `agora`.
  GraficoUso(std::vector<SerieUso> series, std::int64_t agora, std::vector<double> limites,
             QWidget* parent = nullptr);

  // One window's line in widget coordinates.
  struct Tracado {
    std::string janela;
    QColor cor;
    // One polyline per stretch: its points where they fall, with those
    // that share a pixel column reduced to the first, highest, lowest and
    // last of them.
    std::vector<QPolygonF> trechos;
    std::vector<QPointF> estimados;  // estimated figures
  };
  std::vector<Tracado> tracados() const;
  // Where the lines are drawn; the rest holds the scale and the day names.
  QRectF area() const;
  // The hover text at `ponto`: the window, figure and time of the point
  // nearest to it, when one is close enough.
  std::optional<QString> dica(QPointF ponto) const;

  // The colour of the n-th window line in a palette's appearance.
  static QColor corDaLinha(std::size_t n, const QPalette& paleta);

  QSize sizeHint() const override { return {280, kAltura}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;

 private:
  QPointF ponto(std::int64_t quando, double pct) const;

  std::vector<SerieUso> series_;
  std::int64_t agora_;
  std::vector<double> limites_;
};

}  // namespace zn::views
