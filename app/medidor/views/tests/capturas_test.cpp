// Grabs of the popup and the settings window in a light and a dark
// palette. Each grab must be the popup's size and draw its text readably
// on its background; with ZN_CAPTURAS set to a folder the grabs are also
// saved there as PNG files (the README's screenshots come from here).
#include <QTabBar>
#include <QTest>
#include <cstdlib>

#include "apoio.hpp"
#include "zn/views/popup.hpp"
#include "zn/views/preferencias.hpp"

namespace zn::views {
namespace {

using namespace teste;
using shell::Aba;

Janela janela(std::string id, std::string rotulo, double pct, std::int64_t reinicia, std::uint32_t minutos,
              Origem origem = Origem::oficial) {
  return Janela{std::move(id), std::move(rotulo), pct, kAgora + reinicia, minutos, origem};
}

// A morning of use: Claude well into its weekly quota with an estimated
// model window, Codex light, Antigravity waiting for its folder to be
// trusted (with the windows kept from its last reading).
std::vector<Leitura> leituras() {
  return {
      Leitura{Provedor::claude,
              {janela("5h", "Sessão (5 h)", 64, 2 * 3600 + 600, 300),
               janela("semanal", "7 dias", 71, 3 * 86400, 10080),
               janela("semanal:Opus", "Opus (7 dias)", 38, 3 * 86400, 10080, Origem::estimado)},
              kAgora - 120,
              EstadoLeitura::ok(),
              false},
      Leitura{Provedor::codex,
              {janela("5h", "Sessão (5 h)", 12, 4 * 3600, 300),
               janela("semanal", "7 dias", 27, 5 * 86400, 10080)},
              kAgora - 120,
              EstadoLeitura::ok(),
              false},
      Leitura{Provedor::antigravity,
              {janela("semanal:Gemini", "Gemini (7 dias)", 55, 2 * 86400, 10080)},
              kAgora - 3 * 86400,
              EstadoLeitura::pastaNaoConfiavel(),
              true},
  };
}

// A week of readings every 20 minutes behind those figures, the meter off
// one night: sessions filling and resetting every five hours, the week
// climbing since its reset four days ago.
std::vector<SerieUso> semanaDeUso() {
  constexpr std::int64_t kDia = 86'400, kHora = 3'600, kCinco = 5 * kHora;
  const std::int64_t desde = kAgora - 7 * kDia, reinicio = kAgora - 4 * kDia + 3 * kHora;
  std::vector<PontoHistorico> sessao, semana, opus;
  for (std::int64_t t = desde + 600; t < kAgora - 120; t += 1200) {
    const std::int64_t hora_do_dia = (t / kHora) % 24;
    if (t > kAgora - 2 * kDia && t < kAgora - kDia - 8 * kHora) continue;
    const bool trabalho = hora_do_dia >= 8 && hora_do_dia < 20;
    const std::int64_t fim_sessao = (t / kCinco + 1) * kCinco;
    const double na_sessao = trabalho ? 100.0 * static_cast<double>(t % kCinco) / kCinco * 0.8 : 2;
    sessao.push_back({t, na_sessao, fim_sessao});
    const std::int64_t proximo = t < reinicio ? reinicio : reinicio + 7 * kDia;
    const double dias = static_cast<double>(t - (proximo - 7 * kDia)) / kDia;
    semana.push_back({t, std::min(100.0, dias * 12.0), proximo});
    opus.push_back({t, std::min(100.0, dias * 6.5), proximo});
  }
  auto serie = [&](std::string id, std::string rotulo, std::uint32_t min,
                   const std::vector<PontoHistorico>& l) {
    SerieUso s{Provedor::claude, std::move(id), std::move(rotulo), min, {}, {}};
    preencher_serie(s, l, desde, kAgora, 3600);
    return s;
  };
  return {serie("5h", "Sessão (5 h)", 300, sessao), serie("semanal", "7 dias", 10080, semana),
          serie("semanal:Opus", "Opus (7 dias)", 10080, opus)};
}

// Two weeks of tokens, heavier on working days, each day priced.
std::vector<LinhaRelatorio> quinzena() {
  std::vector<LinhaRelatorio> r;
  const Data hoje = *data_em(kAgora, fuso_local());
  for (int i = 13; i >= 0; --i) {
    const Data d = somar_dias(hoje, -i);
    const std::int64_t tokens =
        (i % 7 == 5 || i % 7 == 6) ? 180'000 + i * 9'000 : 1'400'000 + (i * 37 % 11) * 120'000;
    LinhaRelatorio l;
    l.chave = data_texto(d);
    l.inicio = d;
    l.tokens.cache_lido = tokens * 8 / 10;
    l.tokens.entrada = tokens - l.tokens.cache_lido;
    l.custo = static_cast<double>(tokens) / 1e6 * 2.1;
    r.push_back(std::move(l));
  }
  return r;
}

double luminancia(const QColor& c) {
  return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF();
}

// The most common colour of the image, its background, and the colour
// farthest from it in luminance among the pixels: the strongest text.
std::pair<QColor, QColor> fundoETinta(const QImage& img) {
  std::map<QRgb, int> contagem;
  for (int y = 0; y < img.height(); y += 2)
    for (int x = 0; x < img.width(); x += 2)
      ++contagem[img.pixel(x, y)];
  const QColor fundo =
      QColor::fromRgb(std::max_element(contagem.begin(), contagem.end(), [](auto& a, auto& b) {
                        return a.second < b.second;
                      })->first);
  QColor tinta = fundo;
  for (const auto& [rgb, n] : contagem)
    if (std::abs(luminancia(QColor::fromRgb(rgb)) - luminancia(fundo)) >
        std::abs(luminancia(tinta) - luminancia(fundo)))
      tinta = QColor::fromRgb(rgb);
  return {fundo, tinta};
}

void guardar(const QImage& img, const char* nome) {
  if (const char* pasta = std::getenv("ZN_CAPTURAS")) img.save(QString::fromUtf8(pasta) + "/" + nome);
}

class CapturasTest : public ViewsTest {
 protected:
  QImage popup(const QPalette& paleta, Aba aba) {
    nucleo->guardarHistorico(semanaDeUso());
    nucleo->guardarTokens(quinzena());
    auto estado = criar(leituras());
    estado->setAba(aba);
    Popup p(*estado);
    p.setPalette(paleta);
    p.abrirEm({0, 0});
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&p));
    return p.grab().toImage();
  }
};

TEST_F(CapturasTest, ThePopupIsReadableInALightAndADarkPalette) {
  struct Caso {
    QPalette paleta;
    Aba aba;
    const char* arquivo;
    bool escura;
  };
  const Caso casos[] = {
      {paletaClara(), Aba::todos, "popup-clara.png", false},
      {paletaClara(), Aba::claude, "popup-clara-claude.png", false},
      {paletaEscura(), Aba::todos, "popup-escura.png", true},
      {paletaEscura(), Aba::claude, "popup-escura-claude.png", true},
      {paletaEscura(), Aba::antigravity, "popup-escura-antigravity.png", true},
  };
  for (const Caso& c : casos) {
    const QImage img = popup(c.paleta, c.aba);
    EXPECT_EQ(img.width() / img.devicePixelRatio(), Popup::kLargura) << c.arquivo;
    EXPECT_GT(img.height(), Popup::kAlturaConteudo) << c.arquivo;
    const auto [fundo, tinta] = fundoETinta(img);
    EXPECT_EQ(luminancia(fundo) < 0.5, c.escura) << c.arquivo;
    // Text stands well apart from the background.
    EXPECT_GT(std::abs(luminancia(tinta) - luminancia(fundo)), 0.6) << c.arquivo;
    guardar(img, c.arquivo);
  }
}

TEST_F(CapturasTest, TheSettingsWindow) {
  auto estado = criar({});
  for (const auto& [paleta, arquivo] : {std::pair{paletaClara(), "preferencias-clara.png"},
                                        std::pair{paletaEscura(), "preferencias-escura.png"}}) {
    Preferencias janela(*estado, std::make_unique<AutostartXdg>(pasta / "config", "/usr/bin/varnel-medidor"));
    janela.setPalette(paleta);
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    const QImage img = janela.grab().toImage();
    EXPECT_EQ(img.width() / img.devicePixelRatio(), Preferencias::kLargura);
    const auto [fundo, tinta] = fundoETinta(img);
    EXPECT_GT(std::abs(luminancia(tinta) - luminancia(fundo)), 0.6) << arquivo;
    guardar(img, arquivo);
  }
}

}  // namespace
}  // namespace zn::views
