// The popup's chart of the last days, for a known history.
#include "zn/views/grafico.hpp"

#include "zn/views/barras_tokens.hpp"

#include <QTest>
#include <QToolButton>

#include "apoio.hpp"
#include "zn/views/popup.hpp"

namespace zn::views {
namespace {

using namespace teste;

constexpr std::int64_t kDia = 86'400;
constexpr std::int64_t kHora = 3'600;
constexpr std::int64_t kDesde = kAgora - 7 * kDia;

// A weekly window read every ten minutes that climbs through two resets
// (days 2 and 5), with the meter stopped for all of day 3, ending with an
// estimated figure now.
SerieUso semanal() {
  const std::int64_t r1 = kDesde + 2 * kDia + 15 * 60, r2 = kDesde + 5 * kDia + 15 * 60;
  std::vector<PontoHistorico> leituras;
  for (std::int64_t t = kDesde + 600; t < kAgora - 600; t += 600) {
    if (t >= kDesde + 3 * kDia && t < kDesde + 4 * kDia) continue;
    const std::int64_t proximo = t < r1 ? r1 : t < r2 ? r2 : r2 + 7 * kDia;
    // Half a point an hour since the window began.
    leituras.push_back({t, static_cast<double>(t - (proximo - 7 * kDia)) / kHora * 0.5, proximo});
  }
  SerieUso s{Provedor::claude, "semanal", "7 dias", 10080, {}, {}};
  preencher_serie(s, leituras, kDesde, kAgora, 2700);
  s.trechos.back().push_back({kAgora, 42, Origem::estimado});
  return s;
}

class GraficoTest : public ViewsTest {};

TEST_F(GraficoTest, PointsGoWhereTheirTimeAndFigureSayAndGapsStayGaps) {
  const SerieUso s = semanal();
  GraficoUso g({s}, kAgora, {80, 95});
  g.resize(287, GraficoUso::kAltura);
  const QRectF a = g.area();
  const auto tracados = g.tracados();
  ASSERT_EQ(tracados.size(), 1u);
  const auto& t = tracados[0];
  ASSERT_EQ(t.trechos.size(), 2u) << "the day without readings is a gap";
  // The gap: the first line ends at the start of day 3, the second starts
  // at the start of day 4.
  EXPECT_NEAR(t.trechos[0].back().x(), a.left() + a.width() * 3 / 7, a.width() / 7 / 48 + 0.01);
  EXPECT_NEAR(t.trechos[1].front().x(), a.left() + a.width() * 4 / 7, a.width() / 7 / 48 + 0.01);
  // Each point drawn is a stored point at its place, in order, the first
  // and last of each stretch among them; the readings are denser than the
  // pixels, so some share a column and fewer are drawn.
  std::size_t desenhados = 0, guardados = 0;
  for (std::size_t k = 0; k < s.trechos.size(); ++k) {
    std::vector<QPointF> lugares;
    for (const PontoUso& p : s.trechos[k])
      lugares.emplace_back(a.left() + a.width() * (p.quando - kDesde) / (7.0 * kDia),
                           a.bottom() - a.height() * std::clamp(p.usado_pct, 0.0, 100.0) / 100);
    std::size_t j = 0;
    for (const QPointF& d : t.trechos[k]) {
      while (j < lugares.size() && QLineF(lugares[j], d).length() > 1e-6)
        ++j;
      ASSERT_LT(j, lugares.size()) << "a point drawn that no reading gives, stretch " << k;
    }
    EXPECT_EQ(t.trechos[k].front(), lugares.front());
    EXPECT_EQ(t.trechos[k].back(), lugares.back());
    desenhados += t.trechos[k].size();
    guardados += lugares.size();
  }
  EXPECT_GT(guardados, 280u);
  EXPECT_LT(desenhados, guardados);
  // Two resets, each a vertical drop to the bottom.
  int quedas = 0;
  for (const QPolygonF& linha : t.trechos)
    for (int i = 1; i < linha.size(); ++i)
      if (linha[i].x() == linha[i - 1].x() && linha[i].y() == a.bottom() && linha[i - 1].y() < a.bottom())
        ++quedas;
  EXPECT_EQ(quedas, 2);
  // The estimate now, at the right edge.
  ASSERT_EQ(t.estimados.size(), 1u);
  EXPECT_NEAR(t.estimados[0].x(), a.right(), 1e-6);
  EXPECT_NEAR(t.estimados[0].y(), a.bottom() - a.height() * 0.42, 1e-6);
}

TEST_F(GraficoTest, TheDrawingShowsTheLineAndNothingInTheGap) {
  QApplication::setPalette(paletaClara());
  GraficoUso g({semanal()}, kAgora, {});
  g.resize(287, GraficoUso::kAltura);
  const QImage img = g.grab().toImage();
  const QColor linha = GraficoUso::corDaLinha(0, g.palette());
  const QRectF a = g.area();
  const auto coluna = [&](double dia) { return static_cast<int>(a.left() + a.width() * dia / 7); };
  const auto tem_linha = [&](int x) {
    for (int y = static_cast<int>(a.top()); y < a.bottom() - 1; ++y)
      if (parecidas(img.pixelColor(x, y), linha, 40)) return true;
    return false;
  };
  EXPECT_TRUE(tem_linha(coluna(1.5)));
  EXPECT_TRUE(tem_linha(coluna(4.5)));
  EXPECT_FALSE(tem_linha(coluna(3.5))) << "nothing is drawn where the meter was not running";
}

TEST_F(GraficoTest, HoverTellsTheFigureAndTime) {
  shell::Textos::definir(shell::Lingua::en);
  GraficoUso g({semanal()}, kAgora, {});
  g.resize(287, GraficoUso::kAltura);
  const auto t = g.tracados()[0];
  const auto dica = g.dica(t.estimados[0] + QPointF(-2, 1));
  ASSERT_TRUE(dica);
  EXPECT_TRUE(dica->startsWith("7 days: 42% (estimated) · ")) << dica->toStdString();
  EXPECT_FALSE(g.dica(QPointF(g.area().left() + g.area().width() * 3.5 / 7, g.area().top())));
}

TEST_F(GraficoTest, TheProviderTabShowsTheChartWithASwitchPerWindow) {
  const auto janela = [](std::string id, std::string rotulo, std::uint32_t min) {
    return Janela{std::move(id), std::move(rotulo), 10, kAgora + kDia, min, Origem::oficial};
  };
  nucleo->guardarHistorico(
      {semanal(),
       SerieUso{Provedor::claude, "semanal:opus", "Opus (7 dias)", 10080, {{{kAgora - kDia, 5}}}, {}},
       SerieUso{Provedor::codex, "5h", "Sessão (5 h)", 300, {{{kAgora - kDia, 5}}}, {}}});
  auto estado =
      criar({Leitura{Provedor::claude,
                     {janela("semanal", "7 dias", 10080), janela("semanal:opus", "Opus (7 dias)", 10080)},
                     kAgora,
                     EstadoLeitura::ok(),
                     false}},
            shell::Lingua::en);
  EXPECT_EQ(nucleo->historicos(), 0) << "nothing is read while no view shows it";
  estado->setAba(shell::Aba::claude);
  Popup p(*estado);
  p.abrirEm({0, 0});
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
  EXPECT_EQ(nucleo->historicos(), 1);
  EXPECT_EQ(nucleo->desde(), kDesde);
  const auto chaves = p.findChildren<QToolButton*>("legenda");
  ASSERT_EQ(chaves.size(), 2) << "one switch per window of this provider";
  EXPECT_TRUE(chaves[0]->text().endsWith("7 days"));
  EXPECT_TRUE(chaves[0]->isChecked());
  EXPECT_TRUE(chaves[1]->text().endsWith("Opus (7 days)"));
  EXPECT_FALSE(chaves[1]->isChecked()) << "per-model windows are chosen";
  ASSERT_EQ(p.findChild<GraficoUso*>()->tracados().size(), 1u);
  EXPECT_NE(p.findChild<BarrasTokens*>(), nullptr) << "tokens per day under the chart";

  chaves[1]->click();
  ASSERT_TRUE(esperar([&] {
    auto* g = p.findChild<GraficoUso*>();
    return g && g->isVisible() && g->tracados().size() == 2;
  }));
  EXPECT_EQ(nucleo->historicos(), 1) << "switching windows reads nothing again";
  // The popup grows to show the chart below the windows.
  EXPECT_GT(p.height(), Popup::kAlturaConteudo + GraficoUso::kAltura);
}

// A daily report's row of one day.
LinhaRelatorio dia(Data d, std::int64_t tokens, std::optional<double> custo,
                   std::vector<std::string> sem_preco = {}) {
  LinhaRelatorio l;
  l.chave = data_texto(d);
  l.inicio = d;
  l.tokens.entrada = tokens;
  l.custo = custo;
  l.sem_preco = std::move(sem_preco);
  return l;
}

TEST_F(GraficoTest, TokenBarsOnePerDayScaledToTheBusiestWithTheirFiguresUnderThePointer) {
  shell::Textos::definir(shell::Lingua::en);
  const Data hoje{2026, 12, 13};
  // Today, two days before (part of it unpriced) and the first day of the
  // fortnight; the days between have no tokens.
  BarrasTokens b(
      {dia({2026, 11, 30}, 500, 0.25), dia({2026, 12, 11}, 1000, 0.5, {"local-model"}), dia(hoje, 2000, 1.5)},
      hoje);
  b.resize(286, BarrasTokens::kAltura);
  const auto barras = b.barras();
  ASSERT_EQ(barras.size(), 14u);
  for (std::size_t i = 0; i < barras.size(); ++i)
    EXPECT_EQ(barras[i].isEmpty(), i != 0 && i != 11 && i != 13) << i;
  EXPECT_DOUBLE_EQ(barras[11].height() * 2, barras[13].height());
  EXPECT_DOUBLE_EQ(barras[0].height() * 4, barras[13].height());
  EXPECT_EQ(barras[13].bottom(), barras[0].bottom());
  EXPECT_LT(barras[0].right(), barras[11].left());
  EXPECT_EQ(b.resumo().toStdString(), "14 days: 3.5k tokens · $2.25+");
  EXPECT_EQ(b.dica(barras[13].center())->toStdString(), "12/13/2026: 2,000 tokens · $1.50");
  EXPECT_EQ(b.dica(barras[11].center())->toStdString(), "12/11/2026: 1,000 tokens · $0.50+");
  // The sixth day (5 December), between two that have bars.
  const qreal passo = (barras[11].left() - barras[0].left()) / 11;
  const QPointF vazio(barras[0].center().x() + 5 * passo, barras[13].center().y());
  EXPECT_EQ(b.dica(vazio)->toStdString(), "12/05/2026: no tokens");
  EXPECT_FALSE(b.dica(QPointF(1, 1)));

  shell::Textos::definir(shell::Lingua::pt);
  EXPECT_EQ(b.resumo().toStdString(), "14 dias: 3,5k tokens · $2,25+");
}

}  // namespace
}  // namespace zn::views
