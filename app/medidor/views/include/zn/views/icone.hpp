// The tray icon's image: a gauge glyph followed by the usage text, both in
// the band's colour, or the plain glyph when there is no text.
#pragma once

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "zn/usage/tipos.hpp"

namespace zn::views {

// Sizes in logical pixels.
inline constexpr int kAlturaIcone = 18;
inline constexpr int kLadoGlifo = 13;
inline constexpr int kVaoIcone = 3;
inline constexpr int kFonteIcone = 12;

// An image with the text that describes it to assistive technology.
struct ImagemIcone {
  QImage imagem;
  QString descricao;
};

// The gauge glyph, kLadoGlifo square, painted in `cor`; described as "Medidor".
ImagemIcone glifo(const QColor& cor, qreal escala = 1);

// The glyph, a gap of kVaoIcone, then `texto` in a 12-pixel semibold font
// whose digits all take the width of the widest one, so the image does not
// change width as the figures change. kAlturaIcone high, both parts centred
// vertically; described as "Medidor " followed by the text.
ImagemIcone imagem(const QString& texto, const QColor& cor, qreal escala = 1);

// What the tray shows for `icone` drawn on `paleta`: without text, the glyph
// alone in the palette's own text colour (like any other tray glyph);
// with text, imagem() in the band's colour for the palette's appearance.
ImagemIcone imagemDoIcone(const Icone& icone, const QPalette& paleta, qreal escala = 1);

// A square icon of `lado` pixels for trays that only show square icons
// (StatusNotifierItem hosts): the figure of `texto` (its digits, the
// percent sign left out) as large as the square allows, in `cor`, over a
// small arc of the gauge along the bottom edge; the plain gauge glyph, filling
// the square, when there is no text. Described like imagem().
ImagemIcone quadrado(const std::optional<std::string>& texto, const QColor& cor, int lado);

// The square icons of `icone` drawn on `paleta` at the sizes trays ask for
// most (16 to 64 pixels), each drawn for its size.
std::vector<ImagemIcone> quadradosDoIcone(const Icone& icone, const QPalette& paleta);

}  // namespace zn::views
