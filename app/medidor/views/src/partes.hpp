// Small drawn pieces of the popup: the usage bar, the badge, the spinner and
// labels in the shell's type sizes.
#pragma once

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "zn/views/paleta.hpp"

namespace zn::views {

// A label in one of the type sizes, in `cor` when it is valid (the
// palette's text colour otherwise); long texts wrap.
QLabel* rotulo(const QString& texto, Estilo estilo, QColor cor = {}, QFont::Weight peso = QFont::Normal);
// Gives `l` what rotulo() gives a label it makes.
void estilizar(QLabel* l, Estilo estilo, QColor cor = {}, QFont::Weight peso = QFont::Normal);

// A label that keeps to one line while its row has room and wraps onto
// more lines only when it does not (a plain word-wrapped label asks its row
// for a narrow width and wraps even where one line fits).
class LinhaQuandoCabe : public QLabel {
 public:
  using QLabel::QLabel;
  QSize sizeHint() const override;
};

// A thin rounded bar filled to `valor` out of 100 in `cor`; a value below
// 0 or not a number draws empty, above 100 full.
class Barra : public QWidget {
 public:
  Barra(double valor, QColor cor, QWidget* parent = nullptr);
  // The filled fraction, 0 to 1.
  double fracao() const { return fracao_; }
  const QColor& cor() const { return cor_; }
  QSize sizeHint() const override { return {100, 6}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  double fracao_;
  QColor cor_;
};

// A short text in `cor` on a capsule of `cor` at 15 % opacity.
class Selo : public QLabel {
 public:
  Selo(const QString& texto, QColor cor, QWidget* parent = nullptr);
  const QColor& cor() const { return cor_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QColor cor_;
};

// A small turning arc. It turns only while shown, so a hidden popup costs
// no timer ticks.
class Giro : public QWidget {
 public:
  explicit Giro(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {16, 16}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

 private:
  QTimer timer_;
  int angulo_ = 0;
};

// A frame that runs `acao` when clicked anywhere inside it.
class Clicavel : public QFrame {
 public:
  explicit Clicavel(std::function<void()> acao, QWidget* parent = nullptr);

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  std::function<void()> acao_;
};

}  // namespace zn::views
