/*
 * Draws the meter's tray images: a round dial glyph, alone or followed by the figure, as one wide
 * image for an XEmbed tray or as squares at fixed pixel sizes for StatusNotifier hosts. Each image
 * carries the description used as its tooltip. imagemDoIcone and quadradosDoIcone take the colour
 * from the icon's band resolved against the panel's palette, or the palette's text colour when
 * there is no figure.
 */
#include "zn/views/icone.hpp"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

#include "zn/formato.hpp"
#include "zn/views/paleta.hpp"

namespace zn::views {
namespace {

// Sizes are logical: the buffer is logico times escala (22 by 22 at scale 2 is 44 by 44 pixels)
// and the device pixel ratio lets painters keep drawing in logical units. It starts transparent so
// the panel shows through.
QImage tela(QSizeF logico, qreal escala) {
  QImage img((logico * escala).toSize(), QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(escala);
  img.fill(Qt::transparent);
  return img;
}

// A point on a circle of radius `r` around `c`, `graus` counter-clockwise
// from three o'clock (screen y grows downwards).
QPointF noCirculo(QPointF c, qreal r, qreal graus) {
  const qreal rad = graus * std::numbers::pi / 180.0;
  return {c.x() + r * std::cos(rad), c.y() - r * std::sin(rad)};
}

// A round dial with five dots along its upper arc and the needle a third of
// the way along it.
void desenharGlifo(QPainter& p, const QRectF& caixa, const QColor& cor) {
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF c = caixa.center();
  // The 0.6 inset keeps half of the 1.2-pixel outline inside the box.
  const qreal r = caixa.width() / 2 - 0.6;
  p.setPen(QPen(cor, 1.2));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, r, r);

  p.setPen(Qt::NoPen);
  p.setBrush(cor);
  constexpr qreal inicio = 210, arco = 240;
  // Dots at 210, 150, 90, 30 and -30 degrees: 240 degrees over the top, open at the bottom.
  for (int i = 0; i < 5; ++i)
    p.drawEllipse(noCirculo(c, r - 2.6, inicio - arco * i / 4), 0.75, 0.75);

  p.setPen(QPen(cor, 1.4, Qt::SolidLine, Qt::RoundCap));
  // The needle points at 130 degrees, a third of the way from the first dot.
  p.drawLine(c, noCirculo(c, r - 2.4, inicio - arco / 3));
  p.setPen(Qt::NoPen);
  p.drawEllipse(c, 1.5, 1.5);
}

QFont fonteDoIcone() {
  QFont f = QGuiApplication::font();
  f.setPixelSize(kFonteIcone);
  f.setWeight(QFont::DemiBold);
  return f;
}

qreal larguraDoDigito(const QFontMetricsF& fm) {
  qreal maior = 0;
  for (char d = '0'; d <= '9'; ++d)
    maior = std::max(maior, fm.horizontalAdvance(QChar(d)));
  return maior;
}

// The advance of each character, digits all as wide as the widest.
qreal avanco(const QFontMetricsF& fm, qreal digito, QChar ch) {
  // Equal digit slots keep the width fixed for a given number of digits, so "11%" and "88%" take
  // the same space.
  return ch.isDigit() ? digito : fm.horizontalAdvance(ch);
}

}  // namespace

ImagemIcone glifo(const QColor& cor, qreal escala) {
  QImage img = tela(QSizeF(kLadoGlifo, kLadoGlifo), escala);
  QPainter p(&img);
  desenharGlifo(p, QRectF(0, 0, kLadoGlifo, kLadoGlifo), cor);
  return {img, QStringLiteral("Medidor")};
}

ImagemIcone imagem(const QString& texto, const QColor& cor, qreal escala) {
  const QFont fonte = fonteDoIcone();
  const QFontMetricsF fm(fonte);
  const qreal digito = larguraDoDigito(fm);
  qreal wt = 0;
  for (const QChar ch : texto)
    wt += avanco(fm, digito, ch);
  const qreal ht = fm.height();

  // Width is the glyph, the gap and the text run rounded up; height is always kAlturaIcone.
  QImage img = tela(QSizeF(kLadoGlifo + kVaoIcone + std::ceil(wt), kAlturaIcone), escala);
  QPainter p(&img);
  desenharGlifo(p, QRectF(0, (kAlturaIcone - kLadoGlifo) / 2.0, kLadoGlifo, kLadoGlifo), cor);
  p.setFont(fonte);
  p.setPen(cor);
  // Centres the font's full height, ascent plus descent, in the icon's height.
  const qreal linhaDeBase = (kAlturaIcone - ht) / 2 + fm.ascent();
  qreal x = kLadoGlifo + kVaoIcone;
  for (const QChar ch : texto) {
    const qreal a = avanco(fm, digito, ch);
    // A digit narrower than its slot is drawn in the slot's middle.
    const qreal centrar = ch.isDigit() ? (a - fm.horizontalAdvance(ch)) / 2 : 0;
    p.drawText(QPointF(x + centrar, linhaDeBase), QString(ch));
    x += a;
  }
  return {img, QStringLiteral("Medidor ") + texto};
}

ImagemIcone quadrado(const std::optional<std::string>& texto, const QColor& cor, int lado) {
  // Scale 1: each square is drawn at its own pixel size rather than scaled from another.
  QImage img = tela(QSizeF(lado, lado), 1);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  if (!texto) {
    desenharGlifo(p, QRectF(0, 0, lado, lado), cor);
    return {img, QStringLiteral("Medidor")};
  }
  QString numero = QString::fromStdString(*texto);
  // The trailing percent sign is dropped so the digits can be larger.
  if (numero.endsWith(QLatin1Char('%'))) numero.chop(1);

  // The gauge as a mark: the lower part of its dial, a thin arc along the
  // bottom edge with the needle's dot, so the figure keeps the rest.
  const qreal traco = std::max<qreal>(1.0, lado / 14.0);
  // At 22 pixels the stroke is about 1.6 and the mark 3.1. drawArc takes sixteenths of a degree:
  // 20 to 160 degrees is the upper part of an ellipse centred near the bottom edge, a shallow
  // curve there.
  const qreal marca = std::max<qreal>(2.0, lado / 7.0);
  p.setPen(QPen(cor, traco, Qt::SolidLine, Qt::RoundCap));
  const QRectF arco(lado * 0.12, lado - marca - traco / 2, lado * 0.76, marca * 2);
  p.drawArc(arco, 20 * 16, 140 * 16);

  // The largest bold font whose digits fit above the mark.
  const QRectF caixa(0, 0, lado, lado - marca - 1);
  QFont f = QGuiApplication::font();
  f.setWeight(QFont::Bold);
  QRectF tinta;
  // Tries sizes from the side length down and stops at the first whose ink fits the box less one
  // pixel of width; when none fits, 6 pixels is kept.
  for (int px = lado; px >= 6; --px) {
    f.setPixelSize(px);
    QPainterPath caminho;
    caminho.addText(0, 0, f, numero);
    tinta = caminho.boundingRect();
    if (tinta.width() <= caixa.width() - 1 && tinta.height() <= caixa.height()) break;
  }
  QPainterPath caminho;
  caminho.addText(0, 0, f, numero);
  // The ink's centre, not the baseline, is placed at the centre of the box above the mark.
  caminho.translate(caixa.center() - tinta.center());
  p.setPen(Qt::NoPen);
  p.setBrush(cor);
  p.drawPath(caminho);
  return {img, QStringLiteral("Medidor ") + QString::fromStdString(*texto)};
}

std::vector<ImagemIcone> quadradosDoIcone(const Icone& icone, const QPalette& paleta) {
  const QColor cor = icone.texto ? resolver(shell::Cores::de(formato::cor(icone.faixa)), paleta)
                                 : paleta.color(QPalette::WindowText);
  std::vector<ImagemIcone> r;
  // One square per size a host may ask for, all in the same colour.
  for (const int lado : {16, 22, 24, 32, 48, 64})
    r.push_back(quadrado(icone.texto, cor, lado));
  return r;
}

ImagemIcone imagemDoIcone(const Icone& icone, const QPalette& paleta, qreal escala) {
  // Without a figure the glyph is drawn alone in the palette's text colour.
  if (!icone.texto) return glifo(paleta.color(QPalette::WindowText), escala);
  const QColor cor = resolver(shell::Cores::de(formato::cor(icone.faixa)), paleta);
  return imagem(QString::fromStdString(*icone.texto), cor, escala);
}

}  // namespace zn::views
