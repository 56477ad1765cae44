// What opening the popup on a provider's tab costs for its chart: reading a
// week of stored readings from a database holding the 30 days the meter
// keeps (three providers, three windows each, a reading every five
// minutes), then drawing the chart. Prints medians; asserts nothing.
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
#include "zn/views/grafico.hpp"

namespace {

namespace ch = std::chrono;
constexpr std::int64_t kDia = 86'400;
constexpr int kRodadas = 30;

double mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const auto pasta = std::filesystem::temp_directory_path() / "zn_historico_bench";
  std::filesystem::remove_all(pasta);
  std::filesystem::create_directories(pasta / "bin");
  setenv("HOME", pasta.c_str(), 1);
  setenv("PATH", (pasta / "bin").c_str(), 1);
  const std::string db = (pasta / "varnel.db").string();
  const std::int64_t agora = zn::agora_do_sistema();

  std::size_t linhas = 0;
  {
    auto s = zn::Store::open(db);
    if (!s) return 1;
    std::vector<zn::UsoLinha> l;
    for (std::int64_t t = agora - 30 * kDia; t < agora; t += 300) {
      for (const char* p : {"claude", "codex", "antigravity"}) {
        const double f = static_cast<double>(t % (5 * 3600)) / (5 * 3600);
        l.push_back({p, "5h", "Sessão (5 h)", 80 * f, (t / 18000 + 1) * 18000, 300, t});
        l.push_back({p, "semanal", "7 dias", 10 + 20 * f, agora + kDia, 10080, t});
        l.push_back({p, "semanal:opus", "Opus (7 dias)", 5 + 10 * f, agora + kDia, 10080, t});
      }
    }
    linhas = l.size();
    if (!s->uso_gravar(l)) return 1;
  }

  zn::Prefs prefs;
  prefs.intervalo_min = 5;
  prefs.provedores = {zn::Provedor::claude, zn::Provedor::codex, zn::Provedor::antigravity};
  const auto m = zn::Medidor::novo(db, (pasta / "sonda").string(), prefs);

  std::vector<double> leitura, desenho;
  std::size_t pontos = 0;
  for (int i = 0; i < kRodadas; ++i) {
    const auto t0 = ch::steady_clock::now();
    std::vector<zn::SerieUso> series = m->historico(agora - 7 * kDia, zn::Provedor::claude);
    const auto t1 = ch::steady_clock::now();
    pontos = 0;
    for (const auto& s : series)
      for (const auto& trecho : s.trechos)
        pontos += trecho.size();
    zn::views::GraficoUso g(std::move(series), agora, {80, 95});
    g.resize(296, zn::views::GraficoUso::kAltura);
    QImage img(g.size(), QImage::Format_ARGB32_Premultiplied);
    g.render(&img);
    const auto t2 = ch::steady_clock::now();
    leitura.push_back(ch::duration<double, std::milli>(t1 - t0).count());
    desenho.push_back(ch::duration<double, std::milli>(t2 - t1).count());
  }
  std::printf("history table: %zu rows (30 days, 9 windows, every 5 min)\n", linhas);
  std::printf("read a week of one provider (Medidor::historico): median %.2f ms\n", mediana(leitura));
  std::printf("draw one provider's chart (%zu points):         median %.2f ms\n", pontos, mediana(desenho));
  std::printf("popup opening on a provider tab, chart part:   median %.2f ms\n",
              mediana(leitura) + mediana(desenho));
  m->encerrar();
  std::filesystem::remove_all(pasta);
  return 0;
}
