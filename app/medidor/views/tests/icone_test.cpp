#include "zn/views/icone.hpp"

#include "apoio.hpp"
#include "zn/views/bandeja.hpp"

namespace zn::views {
namespace {

using namespace teste;

// The colour of the most opaque pixel in the columns [de, ate) of `img`.
QColor corMaisForte(const QImage& img, int de, int ate) {
  QColor melhor(Qt::transparent);
  for (int y = 0; y < img.height(); ++y)
    for (int x = de; x < std::min(ate, img.width()); ++x) {
      const QColor c = img.pixelColor(x, y);
      if (c.alpha() > melhor.alpha()) melhor = c;
    }
  return melhor;
}

// The first and last rows holding any visible pixel in columns [de, ate).
std::pair<int, int> linhasComTinta(const QImage& img, int de, int ate) {
  int primeira = -1, ultima = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = de; x < ate; ++x)
      if (img.pixelColor(x, y).alpha() > 60) {
        if (primeira < 0) primeira = y;
        ultima = y;
      }
  return {primeira, ultima};
}

class IconeTest : public ViewsTest {};

TEST_F(IconeTest, TextsOfEqualLengthGiveImagesOfEqualWidth) {
  const int w = imagem("11%", Qt::red).imagem.width();
  for (const char* t : {"00%", "47%", "88%", "99%"})
    EXPECT_EQ(imagem(t, Qt::red).imagem.width(), w) << t;
  EXPECT_GT(imagem("100%", Qt::red).imagem.width(), w);
  EXPECT_EQ(imagem("100%", Qt::red).imagem.height(), kAlturaIcone);

  // An empty text leaves the glyph and the gap.
  const ImagemIcone vazio = imagem("", Qt::red);
  EXPECT_EQ(vazio.imagem.width(), kLadoGlifo + kVaoIcone);
  EXPECT_EQ(vazio.descricao.toStdString(), "Medidor ");
  EXPECT_EQ(imagem("87%", Qt::red).descricao.toStdString(), "Medidor 87%");

  // Twice the pixels at a device pixel ratio of 2, the same logical size.
  const QImage duplo = imagem("87%", Qt::red, 2).imagem;
  EXPECT_EQ(duplo.width(), 2 * imagem("87%", Qt::red).imagem.width());
  EXPECT_EQ(duplo.deviceIndependentSize().toSize(), imagem("87%", Qt::red).imagem.size());
}

TEST_F(IconeTest, GlyphAndTextAreCentredVertically) {
  const QImage img = imagem("87%", Qt::black).imagem;
  const auto [topoG, baseG] = linhasComTinta(img, 0, kLadoGlifo);
  EXPECT_EQ(topoG + baseG, kAlturaIcone - 1);  // the glyph's ink is centred
  // The text's box is centred: digits leave at least as much room below as
  // the font's descent, and no more above than the 18 pixels allow.
  const auto [topoT, baseT] = linhasComTinta(img, kLadoGlifo + kVaoIcone, img.width());
  EXPECT_GE(topoT, 1);
  EXPECT_LE(baseT, kAlturaIcone - 2);
  EXPECT_LE(std::abs((topoT + baseT) - (kAlturaIcone - 1)), 3);
}

TEST_F(IconeTest, TheBandColourFollowsThePaletteAndNoTextIsThePlainGlyph) {
  const Icone acima{"97%", Faixa::acima};
  const QImage escura = imagemDoIcone(acima, paletaEscura()).imagem;
  const QImage clara = imagemDoIcone(acima, paletaClara()).imagem;
  const auto vermelho = shell::Cores::vermelho;
  EXPECT_TRUE(parecidas(corMaisForte(escura, kLadoGlifo, escura.width()),
                        qcor(vermelho.em(shell::Aparencia::escura)), 3));
  EXPECT_TRUE(parecidas(corMaisForte(clara, kLadoGlifo, clara.width()),
                        qcor(vermelho.em(shell::Aparencia::clara)), 3));
  EXPECT_TRUE(parecidas(corMaisForte(clara, 0, kLadoGlifo), qcor(vermelho.em(shell::Aparencia::clara)), 3));

  // Without text the band does not matter: the glyph takes the palette's text colour.
  for (const Faixa f : {Faixa::bom, Faixa::acima}) {
    const ImagemIcone so = imagemDoIcone(Icone{std::nullopt, f}, paletaEscura());
    EXPECT_EQ(so.imagem.width(), kLadoGlifo);
    EXPECT_EQ(so.descricao.toStdString(), "Medidor");
    EXPECT_TRUE(
        parecidas(corMaisForte(so.imagem, 0, kLadoGlifo), paletaEscura().color(QPalette::WindowText), 3));
  }
}

TEST_F(IconeTest, TheTrayRedrawsOnANewIconAndOnAPaletteChange) {
  QApplication::setPalette(paletaClara());
  auto estado = criar({}, shell::Lingua::pt, Icone{"97%", Faixa::acima});
  Bandeja bandeja(*estado);
  EXPECT_EQ(bandeja.tray().toolTip().toStdString(), "Medidor 97%");
  const auto vermelho = shell::Cores::vermelho;
  const auto forte = [&] {
    return corMaisForte(bandeja.atual().imagem, kLadoGlifo, bandeja.atual().imagem.width());
  };
  EXPECT_TRUE(parecidas(forte(), qcor(vermelho.em(shell::Aparencia::clara)), 3));

  QApplication::setPalette(paletaEscura());
  EXPECT_TRUE(parecidas(forte(), qcor(vermelho.em(shell::Aparencia::escura)), 3));

  nucleo->responder({}, Icone{std::nullopt, Faixa::bom});
  estado->atualizar();
  ASSERT_TRUE(esperar([&] { return !estado->lendo(); }));
  EXPECT_EQ(bandeja.tray().toolTip().toStdString(), "Medidor");
  EXPECT_EQ(bandeja.atual().imagem.width(), kLadoGlifo);

  // The right-click menu holds the footer's actions, refresh first.
  QStringList itens;
  emit bandeja.menu().aboutToShow();
  for (QAction* a : bandeja.menu().actions())
    itens << a->text();
  EXPECT_EQ(itens.join('|').toStdString(), "Atualizar||Preferências…|Abrir Varnel||Sair do medidor");
}

}  // namespace
}  // namespace zn::views
