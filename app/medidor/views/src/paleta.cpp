#include "zn/views/paleta.hpp"

#include <QGuiApplication>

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

QColor secundaria(const QPalette& paleta) {
  const QColor texto = paleta.color(QPalette::WindowText).toRgb();
  const QColor fundo = paleta.color(QPalette::Window).toRgb();
  auto meio = [](float a, float b) { return a + (b - a) * 0.45f; };
  return QColor::fromRgbF(meio(texto.redF(), fundo.redF()), meio(texto.greenF(), fundo.greenF()),
                          meio(texto.blueF(), fundo.blueF()));
}

QFont fonte(Estilo estilo, QFont::Weight peso) {
  QFont f = QGuiApplication::font();
  switch (estilo) {
    case Estilo::callout:
      f.setPixelSize(13);
      break;
    case Estilo::caption:
      f.setPixelSize(11);
      break;
    case Estilo::caption2:
      f.setPixelSize(10);
      break;
  }
  f.setWeight(peso);
  return f;
}

}  // namespace zn::views
