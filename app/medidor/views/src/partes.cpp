/*
 * Small widgets the popup is built from: labels styled with the shared fonts and colours, a
 * rounded progress bar, a pill-shaped badge, a spinning arc and a clickable frame. Each one paints
 * itself with QPainter from its palette and the colour it was given. The spinner's timer runs only
 * while it is visible.
 */
#include "partes.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace zn::views {

QLabel* rotulo(const QString& texto, Estilo estilo, QColor cor, QFont::Weight peso) {
  auto* l = new QLabel(texto);
  estilizar(l, estilo, cor, peso);
  return l;
}

void estilizar(QLabel* l, Estilo estilo, QColor cor, QFont::Weight peso) {
  l->setFont(fonte(estilo, peso));
  // Wrapping is on by default; callers that need a single line turn it off afterwards.
  l->setWordWrap(true);
  // Plain text, so reading texts are never interpreted as rich-text markup.
  l->setTextFormat(Qt::PlainText);
  // An invalid colour, the default, keeps the label's inherited text colour.
  if (cor.isValid()) {
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, cor);
    l->setPalette(p);
  }
}

QSize LinhaQuandoCabe::sizeHint() const {
  // The wrapping text layout wants a pixel or two beyond the advance.
  const QFontMetrics fm(font());
  const QMargins m = contentsMargins();
  // The width is the text on one line plus margins, so the layout offers room for a single line
  // when there is space.
  return {fm.horizontalAdvance(text()) + 2 + m.left() + m.right() + 2 * margin(),
          fm.height() + m.top() + m.bottom() + 2 * margin()};
}

Barra::Barra(double valor, QColor cor, QWidget* parent)
    : QWidget(parent), fracao_(std::isnan(valor) ? 0.0 : std::clamp(valor, 0.0, 100.0) / 100.0), cor_(cor) {
  setFixedHeight(6);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Barra::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const QRectF r = rect();
  const qreal raio = r.height() / 2;
  p.setBrush(comOpacidade(palette().color(QPalette::WindowText), 0.12));
  p.drawRoundedRect(r, raio, raio);
  if (fracao_ <= 0) return;
  p.setBrush(cor_);
  // The filled part is at least as wide as the bar is tall, so a tiny fraction still shows as a
  // round dot.
  p.drawRoundedRect(QRectF(r.x(), r.y(), std::max(r.height(), r.width() * fracao_), r.height()), raio, raio);
}

Selo::Selo(const QString& texto, QColor cor, QWidget* parent) : QLabel(texto, parent), cor_(cor) {
  setFont(fonte(Estilo::caption2, QFont::DemiBold));
  setAlignment(Qt::AlignCenter);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize Selo::sizeHint() const {
  const QFontMetrics fm(font());
  // Adds 6 px of padding on each side and 1 px above and below.
  return {fm.horizontalAdvance(text()) + 12, fm.height() + 2};
}

void Selo::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(comOpacidade(cor_, 0.15));
  const qreal raio = height() / 2.0;
  p.drawRoundedRect(QRectF(rect()), raio, raio);
  p.setPen(cor_);
  p.setFont(font());
  p.drawText(rect(), Qt::AlignCenter, text());
}

Giro::Giro(QWidget* parent) : QWidget(parent) {
  setFixedSize(sizeHint());
  timer_.setInterval(80);
  connect(&timer_, &QTimer::timeout, this, [this] {
    // Advances 30° every 80 ms, a full turn in 12 ticks, or 960 ms.
    angulo_ = (angulo_ + 30) % 360;
    update();
  });
}

void Giro::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(secundaria(palette()), 2, Qt::SolidLine, Qt::RoundCap));
  // Qt arc angles are in sixteenths of a degree; starting at −angulo_ makes the 270° arc turn
  // clockwise as the angle grows.
  p.drawArc(QRectF(rect()).adjusted(3, 3, -3, -3), -angulo_ * 16, 270 * 16);
}

// The timer runs only while the widget is shown, so a hidden spinner does not repaint.
void Giro::showEvent(QShowEvent*) {
  timer_.start();
}

void Giro::hideEvent(QHideEvent*) {
  timer_.stop();
}

Clicavel::Clicavel(std::function<void()> acao, QWidget* parent) : QFrame(parent), acao_(std::move(acao)) {
  setCursor(Qt::PointingHandCursor);
}

void Clicavel::mouseReleaseEvent(QMouseEvent* e) {
  // Acts on release of the left button inside the frame, so moving off the frame before releasing
  // cancels the click.
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && acao_) acao_();
}

}  // namespace zn::views
