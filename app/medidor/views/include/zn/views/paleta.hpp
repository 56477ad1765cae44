// The shell's colours and type sizes as the views draw them: each dynamic
// colour resolved against the palette it is drawn in.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

#include "zn/shell/cores.hpp"

namespace zn::views {

// Dark when the palette's window colour is dark, light otherwise.
shell::Aparencia aparenciaDe(const QPalette& paleta);

// `cor` with the components of the palette's appearance.
QColor resolver(const shell::CorDinamica& cor, const QPalette& paleta);

// `cor` at `opacidade` (0 to 1).
QColor comOpacidade(QColor cor, double opacidade);

// The contrast ratio of two opaque colours, 1 to 21 (WCAG 2).
double contraste(const QColor& a, const QColor& b);

// `cor` for small text on the palette's window: moved towards the palette's
// text colour just as far as it takes to reach a contrast of 4.5:1 (the
// band colours and the grey of outdated figures are too faint for small
// print on some backgrounds).
QColor paraTexto(const QColor& cor, const QPalette& paleta);

// The secondary text colour: the palette's text part of the way to its
// window, never below 4.5:1 against it.
QColor secundaria(const QPalette& paleta);

// The type sizes the views use, relative to the application's font (the
// desktop's): callout for primary lines (the font's own size), caption and
// caption2 for small print.
enum class Estilo { callout, caption, caption2 };
QFont fonte(Estilo estilo, QFont::Weight peso = QFont::Normal);

}  // namespace zn::views
