// Screen emulator throughput on typical terminal-UI output, next to
// libvterm's own screen layer fed the same bytes, and the round trip of one
// byte through a pseudo-terminal and a program echoing it.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "zn/pty/manager.hpp"
#include "zn/pty/tela.hpp"

namespace {

// Output in the style of an interactive assistant's terminal UI: a framed
// prompt, coloured status lines and a list redrawn in place by moving the
// cursor up and erasing lines, with accented text, box drawing, symbols and
// the odd wide character; now and then a full clear.
std::string saida_de_tui(std::size_t tamanho) {
  static const char* const kPalavras[] = {"usage",    "sessão",   "limite",   "semanal",
                                          "reinicia", "modelo",   "tokens",   "análise",
                                          "código",   "resposta", "contexto", "ferramenta"};
  static const char* const kSimbolos[] = {"✻", "⏺", "⎿", "●", "…", "→", "✓", "日本", "😀"};
  std::string s = "\x1b[?1049h\x1b[?25l\x1b[H\x1b[2J";
  unsigned semente = 12345;
  const auto proximo = [&] { return semente = semente * 1103515245u + 12345u, (semente >> 16) & 0x7FFF; };
  int quadro = 0;
  while (s.size() < tamanho) {
    ++quadro;
    if (quadro % 50 == 0) s += "\x1b[H\x1b[2J";
    const int linhas = 12 + static_cast<int>(proximo() % 12);
    s += "\x1b[" + std::to_string(linhas) + "A\r";
    for (int l = 0; l < linhas; ++l) {
      s += "\x1b[2K";
      switch (l % 4) {
        case 0:
          s += "\x1b[38;5;" + std::to_string(proximo() % 256) + "m╭" + std::string() +
               "─────────────────────╮\x1b[0m";
          break;
        case 1:
          s += "\x1b[1m" + std::string(kSimbolos[proximo() % 9]) + "\x1b[22m ";
          break;
        case 2:
          s += "\x1b[38;2;" + std::to_string(proximo() % 256) + ";120;200m│ \x1b[0m";
          break;
        default:
          s += "  \x1b[2m⎿\x1b[22m  ";
      }
      const int palavras = 4 + static_cast<int>(proximo() % 14);
      for (int p = 0; p < palavras; ++p) {
        if (proximo() % 7 == 0) s += "\x1b[3" + std::to_string(1 + proximo() % 6) + "m";
        s += kPalavras[proximo() % 12];
        s += proximo() % 7 == 0 ? "\x1b[39m " : " ";
      }
      if (l + 1 == linhas) {
        s += "\x1b[7m " + std::to_string(quadro % 100) + "% \x1b[27m";
      }
      s += "\x1b[K\r\n";
    }
  }
  return s;
}

const std::string& corpus() {
  static const std::string c = saida_de_tui(4u << 20);
  return c;
}

// Fed as a reader thread would: chunks of up to 8 KiB.
constexpr std::size_t kPedaco = 8192;

void BM_Tela(benchmark::State& state) {
  const std::string& c = corpus();
  zn::Tela tela;
  for (auto _ : state) {
    for (std::size_t i = 0; i < c.size(); i += kPedaco)
      tela.alimentar(std::string_view(c).substr(i, kPedaco));
  }
  benchmark::DoNotOptimize(tela.texto_atual());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.size()));
}
BENCHMARK(BM_Tela)->Unit(benchmark::kMillisecond);

void BM_VtermScreen(benchmark::State& state) {
  const std::string& c = corpus();
  VTerm* vt = vterm_new(zn::Tela::kLinhas, zn::Tela::kColunas);
  vterm_set_utf8(vt, 1);
  VTermScreen* tela = vterm_obtain_screen(vt);
  vterm_screen_enable_altscreen(tela, 1);
  vterm_screen_reset(tela, 1);
  for (auto _ : state) {
    for (std::size_t i = 0; i < c.size(); i += kPedaco) {
      vterm_input_write(vt, c.data() + i, std::min(kPedaco, c.size() - i));
    }
  }
  vterm_free(vt);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.size()));
}
BENCHMARK(BM_VtermScreen)->Unit(benchmark::kMillisecond);

// Reading the text of a full 200 x 120 screen.
void BM_TelaTextoAtual(benchmark::State& state) {
  zn::Tela tela;
  std::string cheia;
  for (int l = 0; l < zn::Tela::kLinhas; ++l)
    cheia += std::string(119, static_cast<char>('a' + l % 26)) + " \r\n";
  tela.alimentar(cheia);
  for (auto _ : state)
    benchmark::DoNotOptimize(tela.texto_atual());
}
BENCHMARK(BM_TelaTextoAtual)->Unit(benchmark::kMicrosecond);

// One byte written to the terminal, echoed by cat, and delivered as an
// output event.
void BM_PtyRoundTrip(benchmark::State& state) {
  std::mutex mutex;
  std::condition_variable chegou;
  std::size_t recebidos = 0;
  zn::PtyManager manager(
      [&](zn::PtyEvent e) {
        if (const auto* o = std::get_if<zn::PtyOutput>(&e)) {
          std::lock_guard trava(mutex);
          recebidos += o->data.size();
          chegou.notify_all();
        }
      },
      65536);
  zn::SpawnSpec spec;
  spec.command = zn::SpawnSpec::Command{"/bin/sh", {"-c", "stty raw -echo; printf x; exec cat"}};
  spec.cols = 120;
  spec.rows = 200;
  if (!manager.spawn("eco", spec)) {
    state.SkipWithError("spawn failed");
    return;
  }
  std::size_t esperado = 1;
  const auto esperar = [&] {
    std::unique_lock trava(mutex);
    return chegou.wait_for(trava, std::chrono::seconds(10), [&] { return recebidos >= esperado; });
  };
  if (!esperar()) {
    state.SkipWithError("no output from the echo program");
    return;
  }
  for (auto _ : state) {
    ++esperado;
    if (!manager.write("eco", "y") || !esperar()) {
      state.SkipWithError("round trip failed");
      break;
    }
  }
}
BENCHMARK(BM_PtyRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The console report, then the emulator's throughput as a share of
// libvterm's screen layer on the same input.
class ComRazao : public benchmark::ConsoleReporter {
 public:
  using ConsoleReporter::ConsoleReporter;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const auto it = r.counters.find("bytes_per_second");
      if (it != r.counters.end() && r.run_type == Run::RT_Iteration)
        vazao_[r.run_name.function_name] = it->second;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (vazao_.contains("BM_Tela") && vazao_.contains("BM_VtermScreen")) {
      const double tela = vazao_["BM_Tela"], vterm = vazao_["BM_VtermScreen"];
      std::printf("\nInput: %.1f MiB of terminal-UI output, fed in %zu-byte chunks\n",
                  static_cast<double>(corpus().size()) / (1 << 20), kPedaco);
      std::printf("Tela (wrap-aware grid): %.1f MB/s\nlibvterm screen layer:  %.1f MB/s\n", tela / 1e6,
                  vterm / 1e6);
      std::printf("Ratio: %.2fx (goal: at least 0.80x)\n", tela / vterm);
    }
  }

 private:
  std::map<std::string, double> vazao_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Colours only on a terminal, so that saved reports stay readable.
  ComRazao relatorio(::isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Defaults
                                             : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&relatorio);
  benchmark::Shutdown();
  return 0;
}
