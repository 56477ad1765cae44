// Status-bar outputs: one short line for waybar, i3blocks, polybar, the tmux
// status line or plain text, built from the icon and the worst window, in
// the band's colour written in each bar's own markup. Pure functions of
// their arguments and the current language.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zn/formato.hpp"
#include "zn/usage/tipos.hpp"

namespace zn::formato {

enum class Barra : std::uint8_t { waybar, i3blocks, polybar, tmux, plain };

// "waybar", "i3blocks", "polybar", "tmux", "plain"; anything else is none.
std::optional<Barra> barra_de_texto(std::string_view texto);

// "#rrggbb": the band colour's dark-appearance components (status bars are
// dark far more often than not).
std::string cor_hex(CorFaixa c);

// The window a bar shows: the worst weekly window over all readings (the
// readings' own worst windows ranked again the same way; ties go to the
// later reading), with the reading it belongs to. None without any weekly
// window.
struct Destaque {
  Provedor provedor;
  Janela janela;
};
std::optional<Destaque> destaque(const std::vector<Leitura>& leituras, std::int64_t agora);

// The bar's output, ending in a line feed. The text is the icon's text
// when it has one, else the highlighted window's percentage, followed by
// the provider's name and the window's label ("87% Claude · 7 days"); "—"
// when there is no weekly window at all. Its colour is the icon's band.
//
// - waybar: one JSON object {"text", "tooltip", "class", "percentage"}; text
//   and tooltip are Pango markup, the tooltip has a line per reading and one
//   per window; class is the band ("bom", "atencao", "acima"); percentage is
//   the highlighted window's use, rounded, within 0..100.
// - i3blocks: three lines, full text, short text (the percentage) and colour.
// - polybar: the text inside %{F#rrggbb}...%{F-}.
// - tmux: the text inside #[fg=#rrggbb]...#[default].
// - plain: the text alone.
//
// Texts from readers (labels) are escaped for the markup they land in, and
// control characters become spaces, so no label can add a line, a tag or a
// colour of its own.
std::string linha_de_barra(Barra barra, const std::vector<Leitura>& leituras, const Icone& icone,
                           std::int64_t agora);

}  // namespace zn::formato
