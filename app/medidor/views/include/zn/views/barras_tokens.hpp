// The popup's bars of a provider's tokens per day over the last two weeks,
// from the same sums as the usage reports: one bar per local day (an empty
// day has none), the total and cost of the fortnight above them, each
// day's figures under the pointer.
#pragma once

#include <QRectF>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "zn/usage/relatorio.hpp"

namespace zn::views {

class BarrasTokens : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDias = 14;
  static constexpr int kAltura = 74;

  // `dias`: the rows of a daily report, oldest first, for the `kDias` days
  // that end on `hoje`.
  BarrasTokens(std::vector<LinhaRelatorio> dias, Data hoje, QWidget* parent = nullptr);

  // The bar of each of the `kDias` days, oldest first (empty for a day
  // without tokens), in widget coordinates.
  std::vector<QRectF> barras() const;
  // "14 days: 1.2M tokens · $12.40" (the cost left out when nothing could
  // be priced, "+" after it when part could not).
  QString resumo() const;
  // The day's date, tokens and cost under `ponto`, when it is over a day.
  std::optional<QString> dica(QPointF ponto) const;

  QSize sizeHint() const override { return {280, kAltura}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  QRectF area() const;
  // The row of day `i` (0 the oldest), when it has one.
  const LinhaRelatorio* linha(int i) const;

  std::vector<LinhaRelatorio> dias_;
  Data hoje_;
};

}  // namespace zn::views
