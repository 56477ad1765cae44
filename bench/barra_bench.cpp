// How long a status bar waits for `zn-usage status --format waybar`: the
// whole process, from spawn to exit, against a database holding 30 days of
// readings taken every 5 minutes (Claude, Codex and Antigravity, every
// window each). Two cases: the newest readings a minute old (a meter or the
// timer keeps them fresh), and two hours old (the Claude and Codex figures
// are then estimated from the history). Prints the median, the 90th
// percentile and the fastest run of each; the target is under 20 ms.
//
//   barra_bench [--runs N] [--zn-usage PATH]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "zn/store.hpp"
#include "zn/usage/medidor.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kDias = 30;
constexpr std::int64_t kPasso = 300;  // a reading every 5 minutes

struct Modelo {
  const char* provedor;
  const char* janela;
  const char* rotulo;
  std::uint32_t duracao_min;
};

constexpr Modelo kJanelas[] = {
    {"claude", "5h", "Sessão (5 h)", 300},
    {"claude", "semanal", "7 dias", 10080},
    {"claude", "semanal:opus", "Opus (7 dias)", 10080},
    {"codex", "5h", "Sessão (5 h)", 300},
    {"codex", "semanal", "7 dias", 10080},
    {"antigravity", "semanal:claude-gpt", "Claude e GPT (7 dias)", 10080},
    {"antigravity", "semanal:gemini", "Gemini (7 dias)", 10080},
};

// Each window climbs through its period and starts again at its reset.
bool preencher(const fs::path& db, std::int64_t ultima) {
  auto store = zn::Store::open(db.string());
  if (!store) {
    std::fprintf(stderr, "barra_bench: %s\n", store.erro().texto().c_str());
    return false;
  }
  std::vector<zn::UsoLinha> linhas;
  for (std::int64_t t = ultima - kDias * 86400; t <= ultima; t += kPasso) {
    for (const Modelo& m : kJanelas) {
      const std::int64_t periodo = static_cast<std::int64_t>(m.duracao_min) * 60;
      const std::int64_t inicio = t - t % periodo;
      const double usado = 90.0 * static_cast<double>(t - inicio) / static_cast<double>(periodo);
      linhas.push_back({m.provedor, m.janela, m.rotulo, usado, inicio + periodo, m.duracao_min, t});
    }
    if (linhas.size() >= 5000 || t + kPasso > ultima) {
      if (!store->uso_gravar(linhas)) return false;
      linhas.clear();
    }
  }
  return true;
}

double uma_vez(const std::string& programa, const fs::path& db) {
  std::vector<std::string> args{programa, "status", "--format", "waybar", "--db", db.string()};
  std::vector<char*> argv;
  for (auto& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  posix_spawn_file_actions_addopen(&acoes, 1, "/dev/null", O_WRONLY, 0);
  const auto inicio = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, programa.c_str(), &acoes, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const auto fim = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&acoes);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double, std::milli>(fim - inicio).count();
}

void medir(const char* caso, const std::string& programa, const fs::path& db, int vezes) {
  uma_vez(programa, db);  // the first run warms the page cache
  std::vector<double> ms;
  for (int i = 0; i < vezes; ++i) {
    const double t = uma_vez(programa, db);
    if (t < 0) {
      std::fprintf(stderr, "barra_bench: %s failed\n", programa.c_str());
      return;
    }
    ms.push_back(t);
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%-28s median %6.2f ms   p90 %6.2f ms   fastest %6.2f ms   (%d runs)\n", caso,
              ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.front(), vezes);
}

}  // namespace

int main(int argc, char** argv) {
  int vezes = 50;
  std::string programa = ZN_USAGE_BIN;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--runs") == 0) vezes = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--zn-usage") == 0) programa = argv[i + 1];
  }
  // A home of its own: no saved settings, no tools, no user database.
  const fs::path pasta = fs::temp_directory_path() / ("barra_bench." + std::to_string(getpid()));
  fs::create_directories(pasta);
  setenv("HOME", pasta.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (pasta / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (pasta / "data").c_str(), 1);

  const std::int64_t agora = zn::agora_do_sistema();
  const std::size_t por_caso = static_cast<std::size_t>(kDias * 86400 / kPasso + 1) * std::size(kJanelas);
  std::printf("zn-usage status --format waybar, whole process, %lld days of readings (%zu rows)\n",
              static_cast<long long>(kDias), por_caso);
  const fs::path recente = pasta / "recente.db", antiga = pasta / "antiga.db";
  if (preencher(recente, agora - 60) && preencher(antiga, agora - 7200)) {
    medir("newest reading 1 min old", programa, recente, vezes);
    medir("newest reading 2 h old", programa, antiga, vezes);
  }
  std::error_code ec;
  if (std::getenv("BARRA_BENCH_MANTER") == nullptr) fs::remove_all(pasta, ec);
  return 0;
}
