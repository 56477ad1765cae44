// What opening the popup on a provider's tab costs for its chart and bars:
// reading a week of stored readings from a database holding the 30 days the
// meter keeps (three providers, three windows each, a reading every five
// minutes), then drawing the chart; summing two weeks of the provider's
// tokens from a month of model calls, then drawing the bars. Prints
// medians; asserts nothing.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "zn/store.hpp"
#include "zn/usage/medidor.hpp"
#include "zn/views/barras_tokens.hpp"
#include "zn/views/grafico.hpp"

namespace {

namespace ch = std::chrono;
// Seconds in a day; every timestamp in this benchmark is in whole seconds, except the token rows,
// which multiply by 1000.
constexpr std::int64_t kDia = 86'400;
constexpr int kRodadas = 30;

// Takes the vector by value so that sorting leaves the caller's samples alone. For an even count
// it returns the upper of the two middle values: with 30 rounds, v[15] is the 16th smallest. An
// empty vector must not be passed.
double mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // Must be set before QApplication is built so that widgets render with no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const auto pasta = std::filesystem::temp_directory_path() / "zn_historico_bench";
  std::filesystem::remove_all(pasta);
  std::filesystem::create_directories(pasta / "bin");
  // HOME and PATH point into the scratch folder, whose bin is empty, so anything looked up through
  // them resolves there.
  setenv("HOME", pasta.c_str(), 1);
  setenv("PATH", (pasta / "bin").c_str(), 1);
  const std::string db = (pasta / "varnel.db").string();
  const std::int64_t agora = zn::agora_do_sistema();

  std::size_t linhas = 0;
  {
    auto s = zn::Store::open(db);
    if (!s) return 1;
    std::vector<zn::UsoLinha> l;
    // One reading every 300 s over 30 days is 8640 instants; times 3 providers times 3 windows
    // gives 77 760 rows.
    for (std::int64_t t = agora - 30 * kDia; t < agora; t += 300) {
      for (const char* p : {"claude", "codex", "antigravity"}) {
        // f is how far t is through its 5-hour block, in [0, 1): t % 18000 = 9000 gives 0.5, so
        // the 5 h reading is 40.
        const double f = static_cast<double>(t % (5 * 3600)) / (5 * 3600);
        // The reset is the end of t's 18000-second block.
        l.push_back({p, "5h", "Sessão (5 h)", 80 * f, (t / 18000 + 1) * 18000, 300, t});
        l.push_back({p, "semanal", "7 dias", 10 + 20 * f, agora + kDia, 10080, t});
        l.push_back({p, "semanal:opus", "Opus (7 dias)", 5 + 10 * f, agora + kDia, 10080, t});
      }
    }
    linhas = l.size();
    if (!s->uso_gravar(l)) return 1;
    // A busy month of model calls: 100 000 token rows, a third of them Claude's.
    std::vector<zn::TokenLinha> tokens;
    for (int i = 0; i < 100'000; ++i) {
      const char* fonte = i % 3 == 0 ? "claude" : i % 3 == 1 ? "codex" : "opencode";
      // Spacing of 25 s puts the 100 000 rows about 28.9 days after the start, all inside the
      // month; i % 3 == 0 makes 33 334 of them Claude's.
      tokens.push_back({"k" + std::to_string(i), fonte, fonte, i % 2 ? "claude-sonnet-4-5" : "gpt-5", "/p",
                        (agora - 30 * kDia + i * 25) * 1000, 1200, 300, 20'000, 500, std::nullopt});
    }
    if (!s->tokens_gravar(tokens, {})) return 1;
  }

  zn::Prefs prefs;
  prefs.intervalo_min = 5;
  prefs.provedores = {zn::Provedor::claude, zn::Provedor::codex, zn::Provedor::antigravity};
  const auto m = zn::Medidor::novo(db, (pasta / "sonda").string(), prefs);

  std::vector<double> leitura, desenho, barras;
  std::size_t pontos = 0;
  for (int i = 0; i < kRodadas; ++i) {
    const auto t0 = ch::steady_clock::now();
    std::vector<zn::SerieUso> series = m->historico(agora - 7 * kDia, zn::Provedor::claude);
    const auto t1 = ch::steady_clock::now();
    pontos = 0;
    // The point count runs between t1 and t2, so it is included in the draw time.
    for (const auto& s : series)
      for (const auto& trecho : s.trechos)
        pontos += trecho.size();
    zn::views::GraficoUso g(std::move(series), agora, {80, 95});
    g.resize(296, zn::views::GraficoUso::kAltura);
    QImage img(g.size(), QImage::Format_ARGB32_Premultiplied);
    g.render(&img);
    const auto t2 = ch::steady_clock::now();
    const auto dias = m->tokens_por_dia(zn::Provedor::claude, zn::views::BarrasTokens::kDias);
    const auto t3 = ch::steady_clock::now();
    zn::views::BarrasTokens b(dias, *zn::data_em(agora, zn::fuso_local()));
    b.resize(296, zn::views::BarrasTokens::kAltura);
    QImage img_barras(b.size(), QImage::Format_ARGB32_Premultiplied);
    b.render(&img_barras);
    const auto t4 = ch::steady_clock::now();
    leitura.push_back(ch::duration<double, std::milli>(t1 - t0).count());
    desenho.push_back(ch::duration<double, std::milli>(t2 - t1).count());
    // The bars time covers both tokens_por_dia and drawing, from t2 to t4.
    barras.push_back(ch::duration<double, std::milli>(t4 - t2).count());
  }
  std::printf("history table: %zu rows (30 days, 9 windows, every 5 min)\n", linhas);
  std::printf("read a week of one provider (Medidor::historico): median %.2f ms\n", mediana(leitura));
  std::printf("draw one provider's chart (%zu points):         median %.2f ms\n", pontos, mediana(desenho));
  std::printf("sum and draw 14 days of its tokens (100 000 rows):  median %.2f ms\n", mediana(barras));
  // The total is the sum of three medians, not the median of per-round totals.
  std::printf("popup opening on a provider tab, chart and bars: median %.2f ms\n",
              mediana(leitura) + mediana(desenho) + mediana(barras));
  // Shut the meter down before deleting the folder that holds its database.
  m->encerrar();
  std::filesystem::remove_all(pasta);
  return 0;
}
