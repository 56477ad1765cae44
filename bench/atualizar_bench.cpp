// How long one refresh takes with the stand-in Claude and Antigravity tools
// installed and a Codex log: the first refresh (both tools start) and the
// median of the next ones (the tools keep running), then one refresh with
// the Claude tool hanging until the probe's time-out. Prints wall-clock
// figures; the tools' own answer takes about a second each.
//
//   atualizar_bench [--refreshes N] [--tool PATH] [--no-hang]
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "zn/usage/medidor.hpp"

namespace {

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

double ms_desde(Relogio::time_point t0) {
  return std::chrono::duration<double, std::milli>(Relogio::now() - t0).count();
}

std::string estados(const std::vector<zn::Leitura>& l) {
  std::string r;
  for (const auto& x : l)
    r += zn::provedor_id(x.provedor) + "=" + (x.estado == zn::EstadoLeitura::ok() ? "ok" : "falha") + " ";
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  int rodadas = 5;
  bool travar = true;
  std::string ferramenta =
#ifdef ZN_FERRAMENTA_FALSA
      ZN_FERRAMENTA_FALSA;
#else
      "";
#endif
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--refreshes" && i + 1 < argc) {
      rodadas = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--tool" && i + 1 < argc) {
      ferramenta = argv[++i];
    } else if (a == "--no-hang") {
      travar = false;
    } else {
      std::fprintf(stderr, "usage: atualizar_bench [--refreshes N] [--tool PATH] [--no-hang]\n");
      return 2;
    }
  }
  if (ferramenta.empty()) {
    std::fprintf(stderr, "atualizar_bench: no stand-in tool (--tool PATH)\n");
    return 2;
  }

  const fs::path casa =
      fs::temp_directory_path() / ("zn_atualizar_bench_" + std::to_string(std::random_device{}()));
  fs::create_directories(casa / "bin");
  fs::create_symlink(ferramenta, casa / "bin" / "claude");
  fs::create_symlink(ferramenta, casa / "bin" / "agy");
  ::setenv("HOME", casa.c_str(), 1);
  ::setenv("PATH", ((casa / "bin").string() + ":/usr/bin:/bin").c_str(), 1);
  ::setenv("ZN_FALSO_ROTEIRO", (casa / "roteiro").c_str(), 1);
  fs::create_directories(casa / "roteiro");
  const std::int64_t agora = zn::agora_do_sistema();
  fs::create_directories(casa / ".codex/sessions");
  std::ofstream(casa / ".codex/sessions/rollout-a.jsonl")
      << R"({"timestamp":"2026-01-01T10:00:00Z","type":"event_msg","payload":{"type":"token_count","rate_limits":{"primary":{"used_percent":42.0,"window_minutes":300,"resets_at":)"
      << agora + 7200 << R"(},"secondary":{"used_percent":63.0,"window_minutes":10080,"resets_at":)"
      << agora + 300000 << "}}}}\n";

  zn::Prefs p;
  p.intervalo_min = 5;
  p.provedores = {zn::Provedor::claude, zn::Provedor::codex, zn::Provedor::antigravity};
  {
    const auto m = zn::Medidor::novo((casa / "varnel.db").string(), (casa / "sonda").string(), p);
    auto t0 = Relogio::now();
    auto l = m->atualizar();
    std::printf("atualizar_bench: first refresh (tools start): %.0f ms  %s\n", ms_desde(t0),
                estados(l).c_str());
    std::vector<double> tempos;
    for (int i = 0; i < rodadas; ++i) {
      t0 = Relogio::now();
      l = m->atualizar();
      tempos.push_back(ms_desde(t0));
    }
    std::sort(tempos.begin(), tempos.end());
    std::printf("atualizar_bench: next refreshes: median %.0f ms, min %.0f, max %.0f over %d  %s\n",
                tempos[tempos.size() / 2], tempos.front(), tempos.back(), rodadas, estados(l).c_str());
    if (travar) {
      // From the next "/usage" on, the Claude tool stops answering.
      std::ofstream(casa / "roteiro" / "claude") << "mudo\n";
      t0 = Relogio::now();
      l = m->atualizar();
      std::printf("atualizar_bench: refresh with the Claude tool hanging: %.0f ms  %s\n", ms_desde(t0),
                  estados(l).c_str());
    }
    m->encerrar();
  }
  std::error_code ec;
  fs::remove_all(casa, ec);
  return 0;
}
