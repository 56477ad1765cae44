// Soak: the meter refreshing over and over against stand-in Claude and
// Antigravity tools that sometimes hang, crash, show the trust dialog, flood
// their terminal or draw a screen no parser knows, while a second thread
// keeps changing the preferences and reading back, as the shell's main
// thread does. Prints the process's open descriptors, threads, child
// processes and resident memory at the start and at the end; they must end
// where they started (memory within a few percent). Exit status 1 when they
// do not.
//
//   soak [--refreshes N] [--interval-ms MS] [--seed S] [--tool PATH] [--hangs-per-mille N]
//
// Each refresh picks one behaviour per tool (a script file the stand-in
// reads when "/usage" is typed) and checks the state the meter reported for
// it. A tool that crashes, hangs or floods costs the probe's 30-second
// time-out, so at the table's own mix (about 9% of picks) 2 000 refreshes
// take over three hours; --hangs-per-mille sets how many picks in a thousand
// are of that kind, keeping the proportions among them and among the others.
#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include "zn/plataforma.hpp"
#include "zn/usage/medidor.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;

struct Opcoes {
  int rodadas = 2000;
  std::chrono::milliseconds intervalo{1000};
  std::uint32_t semente = 1;
  int esgotar_por_mil = -1;  // picks that end in the time-out, per thousand; -1: the table's weights
  std::string ferramenta =
#ifdef ZN_FERRAMENTA_FALSA
      ZN_FERRAMENTA_FALSA;
#else
      "";
#endif
};

bool ler_opcoes(int argc, char** argv, Opcoes& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return false;
    const std::string v = argv[++i];
    if (a == "--refreshes") {
      o.rodadas = std::atoi(v.c_str());
    } else if (a == "--interval-ms") {
      o.intervalo = std::chrono::milliseconds(std::atol(v.c_str()));
    } else if (a == "--seed") {
      o.semente = static_cast<std::uint32_t>(std::strtoul(v.c_str(), nullptr, 10));
    } else if (a == "--hangs-per-mille") {
      o.esgotar_por_mil = std::atoi(v.c_str());
      if (o.esgotar_por_mil < 0 || o.esgotar_por_mil > 1000) return false;
    } else if (a == "--tool") {
      o.ferramenta = v;
    } else {
      return false;
    }
  }
  return o.rodadas > 0 && !o.ferramenta.empty();
}

// What the process holds, read from /proc, and how much of the memory is
// SQLite's own (its page cache grows with the database up to its limit: a
// soak never reaches the 30 days after which readings are pruned).
struct Recursos {
  int descritores = 0;
  int threads = 0;
  int filhos = 0;
  long rss_kib = 0;
  long sqlite_kib = 0;
  long heap_kib = 0;  // allocated and not freed, all arenas
};

long campo_status(const std::string& nome) {
  std::ifstream f("/proc/self/status");
  for (std::string linha; std::getline(f, linha);) {
    if (linha.rfind(nome + ":", 0) == 0) return std::atol(linha.c_str() + nome.size() + 1);
  }
  return -1;
}

int contar_descritores() {
  int n = 0;
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    (void)e;
    ++n;
  }
  return n - 1;  // the listing's own
}

// Processes whose parent is this one, zombies included.
int contar_filhos() {
  const std::string eu = std::to_string(::getpid());
  int n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
    const std::string pid = e.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream f(e.path() / "stat");
    std::string stat;
    if (!std::getline(f, stat)) continue;
    // pid (comm) state ppid ...: comm may hold spaces, so read after the last ')'.
    const auto fecha = stat.rfind(')');
    if (fecha == std::string::npos) continue;
    char estado = 0;
    long ppid = 0;
    if (std::sscanf(stat.c_str() + fecha + 1, " %c %ld", &estado, &ppid) == 2 && std::to_string(ppid) == eu)
      ++n;
  }
  return n;
}

Recursos medir() {
  return {contar_descritores(),
          static_cast<int>(campo_status("Threads")),
          contar_filhos(),
          campo_status("VmRSS"),
          static_cast<long>(sqlite3_memory_used() / 1024),
          static_cast<long>(mallinfo2().uordblks / 1024)};
}

void imprimir(const char* quando, const Recursos& r) {
  std::printf("%-28s descritores %3d  threads %3d  filhos %2d  rss %7ld KiB (sqlite %5ld, heap %6ld KiB)\n",
              quando, r.descritores, r.threads, r.filhos, r.rss_kib, r.sqlite_kib, r.heap_kib);
  std::fflush(stdout);
}

// The behaviours a tool may be given, how often, and the state the meter
// must then report.
struct Comportamento {
  const char* roteiro;
  int peso;
  zn::EstadoLeitura::Caso esperado;
};

using Caso = zn::EstadoLeitura::Caso;
constexpr std::array<Comportamento, 7> kComportamentos = {{
    {"normal", 70, Caso::ok},
    {"rajada", 10, Caso::ok},
    {"cair", 6, Caso::tempoEsgotado},
    {"confiar_final", 6, Caso::pastaNaoConfiavel},
    {"normal quebrada", 5, Caso::telaDesconhecida},
    {"mudo", 2, Caso::tempoEsgotado},
    {"enxurrada", 1, Caso::tempoEsgotado},
}};

// One behaviour by weight, among those that end in the time-out or those
// that do not (`grupo`), or among all of them.
const Comportamento& sortear_entre(std::mt19937& rng, std::optional<bool> grupo) {
  const auto conta = [&](const Comportamento& c) {
    return !grupo || (c.esperado == Caso::tempoEsgotado) == *grupo;
  };
  int total = 0;
  for (const auto& c : kComportamentos)
    if (conta(c)) total += c.peso;
  int x = std::uniform_int_distribution<int>(0, total - 1)(rng);
  for (const auto& c : kComportamentos) {
    if (!conta(c)) continue;
    if (x < c.peso) return c;
    x -= c.peso;
  }
  return kComportamentos[0];
}

const Comportamento& sortear(std::mt19937& rng, int esgotar_por_mil) {
  if (esgotar_por_mil < 0) return sortear_entre(rng, std::nullopt);
  const bool esgota = std::uniform_int_distribution<int>(0, 999)(rng) < esgotar_por_mil;
  return sortear_entre(rng, esgota);
}

void escrever(const fs::path& p, const std::string& texto) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc) << texto;
}

std::string linha_codex(int i, std::int64_t agora) {
  const auto janela = [](int pct, std::int64_t reinicia, int minutos) {
    return "{\"used_percent\":" + std::to_string(pct) + ",\"window_minutes\":" + std::to_string(minutos) +
           ",\"resets_at\":" + std::to_string(reinicia) + "}";
  };
  return "{\"type\":\"event_msg\",\"payload\":{\"type\":\"token_count\",\"rate_limits\":{\"primary\":" +
         janela(i % 100, agora + 3600, 300) + ",\"secondary\":" + janela(i % 50, agora + 86400, 10080) +
         ",\"plan_type\":\"plus\"}}}\n";
}

// The shell's main thread: preferences pushed and readings taken while a
// refresh runs. Records the longest wait of each call.
class Interface {
 public:
  explicit Interface(std::shared_ptr<zn::Medidor> m) : medidor_(std::move(m)), thread_([this] { rodar(); }) {}
  ~Interface() {
    parar_ = true;
    thread_.join();
  }

  void imprimir() const {
    std::printf("chamadas da outra thread: %ld (definir_prefs, ultimas, icone, avisos_novos)\n",
                chamadas_.load());
    std::printf("espera mais longa: definir_prefs %.1f ms, ultimas %.1f ms\n", max_prefs_ms_.load(),
                max_ultimas_ms_.load());
  }

 private:
  static double desde(Relogio::time_point t) {
    return std::chrono::duration<double, std::milli>(Relogio::now() - t).count();
  }
  static void maximo(std::atomic<double>& m, double v) {
    double atual = m.load();
    while (v > atual && !m.compare_exchange_weak(atual, v)) {
    }
  }

  void rodar() {
    for (std::uint32_t i = 0; !parar_; ++i) {
      zn::Prefs p;
      p.intervalo_min = 1 + i % 30;
      p.provedores = {zn::Provedor::codex, zn::Provedor::claude, zn::Provedor::antigravity};
      p.semanal80 = 70 + i % 20;
      p.semanal95 = 95;
      p.cinco_h = (i % 3 == 0) ? std::nullopt : std::optional<double>(80);
      auto t = Relogio::now();
      medidor_->definir_prefs(std::move(p));
      maximo(max_prefs_ms_, desde(t));
      t = Relogio::now();
      (void)medidor_->ultimas();
      maximo(max_ultimas_ms_, desde(t));
      (void)medidor_->icone();
      if (i % 10 == 0) (void)medidor_->avisos_novos();
      chamadas_ += 4;
      std::this_thread::sleep_for(20ms);
    }
  }

  std::shared_ptr<zn::Medidor> medidor_;
  std::atomic<bool> parar_{false};
  std::atomic<long> chamadas_{0};
  std::atomic<double> max_prefs_ms_{0}, max_ultimas_ms_{0};
  std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
  // As the two programs do at start, so the figures are theirs.
  zn::plataforma::fixar_limiar_de_mapeamento();
  Opcoes o;
  if (!ler_opcoes(argc, argv, o)) {
    std::fprintf(
        stderr,
        "uso: soak [--refreshes N] [--interval-ms MS] [--seed S] [--tool PATH] [--hangs-per-mille N]\n");
    return 2;
  }

  const fs::path raiz = fs::temp_directory_path() / ("zn_soak_" + std::to_string(::getpid()));
  fs::create_directories(raiz / "bin");
  fs::create_symlink(o.ferramenta, raiz / "bin/claude");
  fs::create_symlink(o.ferramenta, raiz / "bin/agy");
  ::setenv("HOME", raiz.c_str(), 1);
  ::setenv("PATH", (raiz / "bin").string().append(":/usr/bin:/bin").c_str(), 1);
  ::setenv("ZN_FALSO_ROTEIRO", (raiz / "roteiro").c_str(), 1);
  ::setenv("ZN_FALSO_RAJADA_KIB", "2048", 1);
  const fs::path log_codex = raiz / ".codex/sessions/2026/01/01/rollout-soak.jsonl";

  const auto roteirizar = [&](const std::string& claude, const std::string& agy) {
    escrever(raiz / "roteiro/claude", claude);
    escrever(raiz / "roteiro/agy", agy);
  };
  roteirizar("normal", "normal");

  std::printf("soak: %d refreshes, one every %lld ms at most, seed %u, time-outs %s\n", o.rodadas,
              static_cast<long long>(o.intervalo.count()), o.semente,
              o.esgotar_por_mil < 0 ? "by the table's weights"
                                    : (std::to_string(o.esgotar_por_mil) + " per mille of picks").c_str());
  const Recursos antes = medir();
  imprimir("antes do medidor", antes);

  std::mt19937 rng(o.semente);
  std::map<std::string, int> contagem;
  int divergencias = 0, sem_janelas = 0;
  Recursos inicio, fim;
  const auto inicio_relogio = Relogio::now();
  double refresh_max_s = 0;
  {
    zn::Prefs prefs;
    prefs.intervalo_min = 5;
    prefs.provedores = {zn::Provedor::codex, zn::Provedor::claude, zn::Provedor::antigravity};
    const auto medidor = zn::Medidor::novo((raiz / "varnel.db").string(), (raiz / "sonda").string(), prefs);

    {
      Interface outra(medidor);
      // Warm-up: every quick behaviour once (the hanging ones cost 30 s),
      // so the buffers and caches a long run uses are there at the start;
      // it ends with both tools running, as the run does.
      for (const char* roteiro : {"rajada", "cair", "confiar_final", "normal quebrada", "normal", "normal"}) {
        roteirizar(roteiro, roteiro);
        (void)medidor->atualizar();
      }
      inicio = medir();
      imprimir("inicio (apos aquecimento)", inicio);

      for (int i = 0; i < o.rodadas; ++i) {
        // The last refreshes leave both tools running, as at the start.
        const bool final = i >= o.rodadas - 2;
        const Comportamento& c = final ? kComportamentos[0] : sortear(rng, o.esgotar_por_mil);
        const Comportamento& a = final ? kComportamentos[0] : sortear(rng, o.esgotar_por_mil);
        roteirizar(c.roteiro, a.roteiro);
        escrever(log_codex, linha_codex(i, zn::agora_do_sistema()));

        const auto t = Relogio::now();
        const std::vector<zn::Leitura> leituras = medidor->atualizar();
        refresh_max_s = std::max(refresh_max_s, std::chrono::duration<double>(Relogio::now() - t).count());

        for (const zn::Leitura& l : leituras) {
          if (l.provedor == zn::Provedor::codex) {
            if (l.janelas.size() != 2) ++sem_janelas;
            continue;
          }
          const Comportamento& dado = l.provedor == zn::Provedor::claude ? c : a;
          contagem[zn::provedor_id(l.provedor) + " " + dado.roteiro]++;
          if (l.estado.caso != dado.esperado) {
            ++divergencias;
            std::printf("rodada %d: %s com \"%s\" deu %s\n", i, zn::provedor_id(l.provedor).c_str(),
                        dado.roteiro, std::string(zn::estado_texto(l.estado.caso)).c_str());
          }
        }
        if ((i + 1) % 50 == 0) {
          const Recursos r = medir();
          std::printf("rodada %d: ", i + 1);
          imprimir("", r);
        }
        // A timer that fires every interval: a refresh that takes longer
        // than that is followed at once by the next one.
        std::this_thread::sleep_until(t + o.intervalo);
      }
      fim = medir();
      imprimir("fim", fim);
      outra.imprimir();
    }
    medidor->encerrar();
  }
  const Recursos depois = medir();
  imprimir("depois do medidor", depois);

  const double minutos = std::chrono::duration<double>(Relogio::now() - inicio_relogio).count() / 60;
  std::printf("duracao %.1f min, refresh mais longo %.1f s\n", minutos, refresh_max_s);
  for (const auto& [k, n] : contagem)
    std::printf("  %-32s %d\n", k.c_str(), n);
  std::printf("estados diferentes do esperado: %d; leituras do codex sem as duas janelas: %d\n", divergencias,
              sem_janelas);

  const auto pct = [&](long delta) { return 100.0 * static_cast<double>(delta) / inicio.rss_kib; };
  const long delta_sqlite = fim.sqlite_kib - inicio.sqlite_kib;
  const double crescimento = pct(fim.rss_kib - inicio.rss_kib - delta_sqlite);
  std::printf("rss: %+.1f%% do inicio ao fim; %+ld KiB no SQLite; %+.1f%% fora dele; heap em uso %+ld KiB\n",
              pct(fim.rss_kib - inicio.rss_kib), delta_sqlite, crescimento, fim.heap_kib - inicio.heap_kib);
  const bool estavel = fim.descritores == inicio.descritores && fim.threads == inicio.threads &&
                       fim.filhos == inicio.filhos && crescimento <= 5.0 &&
                       depois.descritores == antes.descritores && depois.threads == antes.threads &&
                       depois.filhos == antes.filhos;
  std::printf("%s\n", estavel ? "ESTAVEL" : "INSTAVEL");

  std::error_code ec;
  fs::remove_all(raiz, ec);
  return estavel && divergencias == 0 ? 0 : 1;
}
