/*
 * Tests the colour palette. It covers which appearance a background gets, the dark and light value
 * of each colour, how a band picks its colour, and that the status bar's hex strings match the
 * palette's dark values.
 */
#include "zn/shell/cores.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "zn/formato/barras.hpp"

namespace zn::shell {
namespace {

TEST(Cores, EachColourResolvesByTheAppearanceOfItsBackground) {
  const Rgb preto{0, 0, 0}, branco{1, 1, 1}, cinza_escuro{0.2, 0.2, 0.25}, cinza_claro{0.93, 0.93, 0.93};
  EXPECT_EQ(aparenciaDoFundo(preto), Aparencia::escura);
  EXPECT_EQ(aparenciaDoFundo(cinza_escuro), Aparencia::escura);
  EXPECT_EQ(aparenciaDoFundo(branco), Aparencia::clara);
  EXPECT_EQ(aparenciaDoFundo(cinza_claro), Aparencia::clara);

  EXPECT_EQ(Cores::verde.em(aparenciaDoFundo(preto)), (Rgb{0.419, 0.721, 0.551}));
  EXPECT_EQ(Cores::verde.em(aparenciaDoFundo(branco)), (Rgb{0.168, 0.478, 0.323}));
  EXPECT_EQ(Cores::ambar.em(Aparencia::escura), (Rgb{0.963, 0.703, 0.23}));
  EXPECT_EQ(Cores::ambar.em(Aparencia::clara), (Rgb{0.667, 0.415, 0.0}));
  EXPECT_EQ(Cores::vermelho.em(Aparencia::escura), (Rgb{0.909, 0.376, 0.356}));
  EXPECT_EQ(Cores::vermelho.em(Aparencia::clara), (Rgb{0.716, 0.194, 0.197}));
  // The muted colour is the same on dark and light backgrounds.
  EXPECT_EQ(Cores::apagado.em(Aparencia::escura), Cores::apagado.em(Aparencia::clara));
}

TEST(Cores, BandsTakeTheirColourUnlessOutdated) {
  // The test compares addresses, so `daFaixa` must return the palette's own static entries rather
  // than copies.
  EXPECT_EQ(&Cores::daFaixa(Faixa::bom, false), &Cores::verde);
  EXPECT_EQ(&Cores::daFaixa(Faixa::atencao, false), &Cores::ambar);
  EXPECT_EQ(&Cores::daFaixa(Faixa::acima, false), &Cores::vermelho);
  // When the reading is outdated, every band gets the muted colour whatever its level.
  for (const Faixa f : {Faixa::bom, Faixa::atencao, Faixa::acima})
    EXPECT_EQ(&Cores::daFaixa(f, true), &Cores::apagado);
}

// The status bars write the palette's dark components as hex; they must not
// drift from the palette.
TEST(Cores, StatusBarColoursAreThePalettesDarkComponents) {
  for (const auto c : {formato::CorFaixa::verde, formato::CorFaixa::ambar, formato::CorFaixa::vermelho}) {
    const Rgb rgb = Cores::de(c).em(Aparencia::escura);
    // Each component in 0..1 is scaled to a byte with rounding. For example, 0.419 × 255 =
    // 106.845, which lround turns into 107 and is written as "6b".
    const auto byte = [](double v) { return static_cast<unsigned>(std::lround(v * 255)); };
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", byte(rgb.r), byte(rgb.g), byte(rgb.b));
    EXPECT_EQ(formato::cor_hex(c), hex);
  }
}

}  // namespace
}  // namespace zn::shell
