/*
 * Turns the shell's light and dark colour sets into Qt colours and fonts for the popup. The
 * palette's window colour picks the appearance used to resolve a CorDinamica. paraTexto and
 * secundaria use the WCAG relative-luminance contrast ratio to move colours toward the text colour
 * until they reach 4.5:1 against the window.
 */
#include "zn/views/paleta.hpp"

#include <QFontInfo>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>

namespace zn::views {

shell::Aparencia aparenciaDe(const QPalette& paleta) {
  const QColor fundo = paleta.color(QPalette::Window).toRgb();
  return shell::aparenciaDoFundo({fundo.redF(), fundo.greenF(), fundo.blueF()});
}

QColor resolver(const shell::CorDinamica& cor, const QPalette& paleta) {
  const shell::Rgb c = cor.em(aparenciaDe(paleta));
  return QColor::fromRgbF(static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b), 1.0f);
}

QColor comOpacidade(QColor cor, double opacidade) {
  cor.setAlphaF(static_cast<float>(opacidade));
  return cor;
}

namespace {

double luminancia(const QColor& c) {
  // Undoes the sRGB gamma so the channels can be weighted linearly.
  auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  const QColor r = c.toRgb();
  return 0.2126 * linear(r.redF()) + 0.7152 * linear(r.greenF()) + 0.0722 * linear(r.blueF());
}

// `a` moved the fraction `t` of the way to `b`.
QColor mistura(const QColor& a, const QColor& b, double t) {
  const QColor x = a.toRgb(), y = b.toRgb();
  auto m = [t](float u, float v) { return static_cast<float>(u + (v - u) * t); };
  return QColor::fromRgbF(m(x.redF(), y.redF()), m(x.greenF(), y.greenF()), m(x.blueF(), y.blueF()));
}

constexpr double kContrasteTexto = 4.5;

}  // namespace

double contraste(const QColor& a, const QColor& b) {
  const double la = luminancia(a), lb = luminancia(b);
  // Ranges from 1 for identical colours to 21 for black on white.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor paraTexto(const QColor& cor, const QPalette& paleta) {
  const QColor fundo = paleta.color(QPalette::Window);
  QColor alvo = paleta.color(QPalette::WindowText);
  // A palette whose text is no better than the colour: go to black or white.
  if (contraste(alvo, fundo) < kContrasteTexto) alvo = luminancia(fundo) > 0.18 ? Qt::black : Qt::white;
  if (contraste(cor, fundo) >= kContrasteTexto) return cor;
  // Tries 5%, 10% … 100% of the way to the target and keeps the first mix that passes; if none
  // passes, the target itself is returned.
  for (int passo = 1; passo <= 20; ++passo) {
    const QColor c = mistura(cor, alvo, passo / 20.0);
    if (contraste(c, fundo) >= kContrasteTexto) return c;
  }
  return alvo;
}

QColor secundaria(const QPalette& paleta) {
  // Starts 45% of the way from the text colour toward the background, then restores contrast if
  // that mix falls short.
  return paraTexto(mistura(paleta.color(QPalette::WindowText), paleta.color(QPalette::Window), 0.45), paleta);
}

QFont fonte(Estilo estilo, QFont::Weight peso) {
  // Sizes relative to the desktop's font, so the popup follows it: at the
  // common 10 points, callout is 13 pixels, caption 11 and caption2 10.
  QFont f = QGuiApplication::font();
  // A font sized in pixels reports a point size of -1, so the point size resolved by QFontInfo is
  // used instead.
  const qreal base = f.pointSizeF() > 0 ? f.pointSizeF() : QFontInfo(f).pointSizeF();
  switch (estilo) {
    case Estilo::callout:
      f.setPointSizeF(base);
      break;
    case Estilo::caption:
      f.setPointSizeF(base * 0.85);
      break;
    case Estilo::caption2:
      f.setPointSizeF(base * 0.77);
      break;
  }
  f.setWeight(peso);
  return f;
}

}  // namespace zn::views
