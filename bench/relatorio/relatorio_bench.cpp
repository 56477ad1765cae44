// Usage reports over stored token rows:
//   - a generated 1 GB log tree, already ingested: `zn-usage report daily`
//     as a user runs it (the incremental ingestion finds nothing new, then
//     the report), whole process, and its two halves in process;
//   - a database of a million token rows: `zn-usage report monthly --cached`
//     and `report daily --cached`, whole process, and the aggregation alone.
// The tree, its database and the million-row database stay under --pasta and
// are reused while their parameters match. Figures are medians of --vezes
// runs with the files in the page cache.
//
//   relatorio_bench [--mb=1024] [--linhas=1000000] [--vezes=9] [--pasta=/tmp/zn_bench_relatorio]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "../ingestao/corpus.hpp"
#include "zn/store.hpp"
#include "zn/usage/relatorio.hpp"
#include "zn/usage/tokens.hpp"

namespace {

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

// Command-line settings: the tree size in MB, the row count of the synthetic database, the runs
// per figure, and the folder that holds the generated data and its parameter stamps.
struct Opcoes {
  std::uint64_t mb = 1024;
  std::uint64_t linhas = 1'000'000;
  int vezes = 9;
  fs::path pasta = "/tmp/zn_bench_relatorio";
};

// Milliseconds on the steady clock since inicio, kept as a double so that runs shorter than a
// millisecond keep their fraction.
double ms_desde(Relogio::time_point inicio) {
  return std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count();
}

// Wall-clock time, and the processor time (user and system) spent by this
// process and the children it waited for: on a machine shared with other
// work the second says more.
struct Figura {
  // Median and best wall time and median processor time, all in ms; medir sets all three to -1
  // when any run fails.
  double mediana = 0;
  double menor = 0;
  double cpu_mediana = 0;
};

double cpu_ms() {
  double ms = 0;
  // RUSAGE_CHILDREN counts only children already waited for, so the waitpid in rodar_zn_usage is
  // what brings the zn-usage process's time into this sum.
  for (const int quem : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
    rusage u{};
    ::getrusage(quem, &u);
    // Seconds and microseconds are converted apart and added: 1 s and 500000 µs give 1000 + 500 =
    // 1500 ms.
    ms += static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
          static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
  }
  return ms;
}

// Runs rodada vezes times, timing each run. A false return gives up the whole figure as -1s, so a
// failed run prints negative numbers instead of a median of the runs that worked.
Figura medir(int vezes, const std::function<bool()>& rodada) {
  std::vector<double> ms, cpu;
  for (int i = 0; i < vezes; ++i) {
    const double cpu_antes = cpu_ms();
    const auto inicio = Relogio::now();
    if (!rodada()) return {-1, -1, -1};
    ms.push_back(ms_desde(inicio));
    cpu.push_back(cpu_ms() - cpu_antes);
  }
  std::sort(ms.begin(), ms.end());
  std::sort(cpu.begin(), cpu.end());
  // For an even count this takes the upper middle value, not the mean of the two middle ones: with
  // vezes=4 it takes sorted index 2. main keeps vezes at least 1, so the vectors are never empty
  // here.
  return {ms[ms.size() / 2], ms.front(), cpu[cpu.size() / 2]};
}

void imprimir(const char* nome, Figura f, const char* alvo) {
  std::printf("%-58s median %7.1f ms  best %7.1f ms  cpu %7.1f ms  (target %s)\n", nome, f.mediana, f.menor,
              f.cpu_mediana, alvo);
  // Flushed so that each figure shows before the next slow measurement starts.
  std::fflush(stdout);
}

// zn-usage with `args`, HOME at `casa`, its output thrown away.
bool rodar_zn_usage(const fs::path& casa, std::vector<std::string> args) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The child's stdout and stderr go to /dev/null, so the report's printing still costs time but
    // its text stays out of the table.
    const int nulo = ::open("/dev/null", O_WRONLY);
    ::dup2(nulo, 1);
    ::dup2(nulo, 2);
    args.insert(args.begin(), ZN_USAGE_BIN);
    std::vector<char*> argv;
    for (auto& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string home = "HOME=" + casa.string();
    std::string lang = "LANG=C.UTF-8";
    // execve gets only HOME and LANG, so zn-usage finds its default log roots under casa and sees
    // nothing else from this process's environment.
    char* envp[] = {home.data(), lang.data(), nullptr};
    ::execve(ZN_USAGE_BIN, argv.data(), envp);
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A run counts as a success only on a normal exit with status 0; death by a signal or exit 127
  // from a failed exec counts as failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

zn::Raizes raizes_em(const fs::path& casa) {
  // The same three roots zn-usage derives from a home at casa, so the in-process ingestion reads
  // what the whole-process run reads.
  return {casa / ".claude/projects", casa / ".codex/sessions", casa / ".local/share/opencode/opencode.db"};
}

bool selo_confere(const fs::path& selo, const std::string& descricao) {
  std::ifstream f(selo);
  std::string linha;
  // A missing stamp file makes getline fail, which forces the data to be generated again.
  return std::getline(f, linha) && linha == descricao;
}

std::int64_t contar_linhas(const fs::path& db) {
  auto banco = zn::Store::open(db.string());
  if (!banco) return -1;
  zn::ConsultaSomas q;
  // A default query; the stored row count is the sum of linhas over the groups it returns. Each
  // failure gives -1, which main prints as is.
  const auto somas = banco->tokens_somados(q);
  if (!somas) return -1;
  std::int64_t n = 0;
  for (const auto& s : *somas)
    n += s.linhas;
  return n;
}

// The 1 GB tree in a home of its own, ingested once into that home's
// database.
fs::path preparar_arvore(const Opcoes& o, fs::path& db) {
  // Each tree size gets its own home, so changing --mb leaves the data of other sizes in place.
  const fs::path casa = o.pasta / ("casa-" + std::to_string(o.mb) + "MB");
  db = casa / "varnel.db";
  const std::string descricao = std::to_string(o.mb) + " v1";
  if (selo_confere(casa / "parametros", descricao)) return casa;
  std::printf("generating and ingesting a %llu MB tree in %s ...\n", static_cast<unsigned long long>(o.mb),
              casa.c_str());
  std::fflush(stdout);
  // The stamp is written only at the end, so an interrupted preparation has none and the home is
  // wiped and built again.
  fs::remove_all(casa);
  zn::bench::ParametrosCorpus p;
  p.bytes = o.mb << 20;
  const fs::path arvore = casa / "arvore";
  zn::bench::gerar_corpus(arvore, p);
  fs::create_directories(casa / ".claude");
  fs::create_directories(casa / ".codex");
  // Symlinks put the generated trees where raizes_em and zn-usage look under HOME.
  fs::create_symlink(arvore / "claude", casa / ".claude/projects");
  fs::create_symlink(arvore / "codex", casa / ".codex/sessions");
  auto banco = zn::Store::open(db.string());
  // An empty path tells main that preparation failed.
  if (!banco) return {};
  const auto r = zn::ingerir(*banco, raizes_em(casa));
  std::printf("ingested %u rows from %u files\n", r.novos, r.arquivos);
  std::ofstream(casa / "parametros") << descricao << "\n";
  return casa;
}

// A million rows as a heavy year looks: sessions of a few hundred calls at
// random times, so that row order is not time order; three sources, eight
// models (two without a price), forty projects, OpenCode rows with a
// reported cost.
fs::path preparar_milhao(const Opcoes& o) {
  const fs::path db = o.pasta / ("milhao-" + std::to_string(o.linhas) + ".db");
  const std::string descricao = std::to_string(o.linhas) + " v1";
  const fs::path selo = o.pasta / ("milhao-" + std::to_string(o.linhas) + ".parametros");
  if (selo_confere(selo, descricao)) return db;
  std::printf("writing %llu token rows to %s ...\n", static_cast<unsigned long long>(o.linhas), db.c_str());
  std::fflush(stdout);
  // Deletes the database and its WAL and shared-memory files, so new rows are never added to those
  // of an older run.
  for (const char* sufixo : {"", "-wal", "-shm"})
    fs::remove(db.string() + sufixo);
  auto banco = zn::Store::open(db.string());
  if (!banco) return {};
  // A fixed seed makes every regeneration write the same rows.
  std::mt19937_64 a(7);
  const char* fontes[] = {"claude", "codex", "opencode"};
  const char* modelos[] = {"claude-sonnet-5-20260101",
                           "claude-opus-5-5",
                           "claude-haiku-4-5-20251001",
                           "gpt-6-sol",
                           "gpt-6-luna",
                           "gpt-6-astra",
                           "local-llama-70b",
                           "experimental-x"};
  const std::int64_t fim = 1'790'000'000'000;
  const std::int64_t ano = 365LL * 86'400'000;
  std::uint64_t feitas = 0;
  std::vector<zn::TokenLinha> lote;
  while (feitas < o.linhas) {
    const int f = static_cast<int>(a() % 3);
    // Codex sessions (f == 1) take one of the models at indices 3-5 and the others one at 0-2. One
    // session in ten then switches to index 6 or 7.
    std::string modelo = modelos[(f == 1 ? 3 : 0) + a() % 3];
    if (a() % 10 == 0) modelo = modelos[6 + a() % 2];
    const std::string cwd = "/home/dev/projetos/p-" + std::to_string(a() % 40);
    // A session starts at a random point in the year before fim (ms). Each call then moves 200 ms
    // to about a minute later, so a session's rows are in time order while sessions interleave.
    std::int64_t quando = fim - static_cast<std::int64_t>(a() % static_cast<std::uint64_t>(ano));
    // A session has 50-549 rows, cut to what remains: with 120 left and a draw of 300, n is 120,
    // so exactly o.linhas rows are written.
    const std::uint64_t n = std::min<std::uint64_t>(50 + a() % 500, o.linhas - feitas);
    for (std::uint64_t i = 0; i < n; ++i) {
      quando += static_cast<std::int64_t>(200 + a() % 60'000);
      std::optional<double> custo;
      // Only OpenCode rows (f == 2) carry a reported cost, from 0 to 0.0999.
      if (f == 2) custo = static_cast<double>(a() % 1000) / 10000.0;
      // The running count feitas + i makes every key unique.
      lote.push_back({std::string(fontes[f]) + ":msg_" + std::to_string(feitas + i) + "_bench", fontes[f],
                      fontes[f], modelo, cwd, quando, static_cast<std::int64_t>(1 + a() % 60),
                      static_cast<std::int64_t>(1 + a() % 3000), static_cast<std::int64_t>(a() % 180'000),
                      static_cast<std::int64_t>(a() % 8000), custo});
    }
    feitas += n;
    // Writes once at least 50 000 rows have gathered (a session can push the batch past that) and
    // writes the remainder after the last session.
    if (lote.size() >= 50'000 || feitas >= o.linhas) {
      if (!banco->tokens_gravar(lote, {})) return {};
      lote.clear();
    }
  }
  std::ofstream(selo) << descricao << "\n";
  return db;
}

// The database is opened in each call, so each timed run includes opening it. A fixed time zone
// keeps day and month boundaries the same on any machine.
bool relatorio(const fs::path& db, zn::Agrupamento a) {
  auto banco = zn::Store::open(db.string());
  if (!banco) return false;
  zn::PedidoRelatorio p;
  p.agrupamento = a;
  p.fuso = "Europe/Lisbon";
  return relatorio_tokens(*banco, p).ok();
}

}  // namespace

int main(int argc, char** argv) {
  Opcoes o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--mb=", 0) == 0) {
      o.mb = std::stoull(a.substr(5));
    } else if (a.rfind("--linhas=", 0) == 0) {
      o.linhas = std::stoull(a.substr(9));
    } else if (a.rfind("--vezes=", 0) == 0) {
      o.vezes = std::max(1, std::stoi(a.substr(8)));
    } else if (a.rfind("--pasta=", 0) == 0) {
      o.pasta = a.substr(8);
    } else {
      std::fprintf(stderr, "unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  fs::create_directories(o.pasta);

  fs::path db_arvore;
  // db_arvore is filled through the reference parameter, even when the stamp matches and the
  // function returns early.
  const fs::path casa = preparar_arvore(o, db_arvore);
  const fs::path db_milhao = preparar_milhao(o);
  if (casa.empty() || db_milhao.empty()) {
    std::fprintf(stderr, "could not prepare the databases under %s\n", o.pasta.c_str());
    return 1;
  }
  std::printf("tree database: %lld rows; million-row database: %lld rows\n",
              static_cast<long long>(contar_linhas(db_arvore)),
              static_cast<long long>(contar_linhas(db_milhao)));
  std::fflush(stdout);
  const std::string arvore = db_arvore.string();
  const std::string milhao = db_milhao.string();

  // Timed from fork to exit: exec, zn-usage's own ingestion under casa, the report, and waiting
  // for the child.
  imprimir("1 GB tree: zn-usage report daily (whole process)",
           medir(o.vezes,
                 [&] {
                   return rodar_zn_usage(casa, {"report", "daily", "--db", arvore});
                 }),
           "< 100 ms");
  // The next two figures split the whole-process run: first the ingestion, which finds nothing
  // new, then the aggregation alone.
  imprimir("1 GB tree: incremental ingestion, nothing new (in process)",
           medir(o.vezes,
                 [&] {
                   auto banco = zn::Store::open(arvore);
                   return banco && zn::ingerir(*banco, raizes_em(casa)).erros.empty();
                 }),
           "-");
  imprimir("1 GB tree: daily aggregation (in process)",
           medir(o.vezes, [&] { return relatorio(db_arvore, zn::Agrupamento::diario); }), "-");

  imprimir("1M rows: zn-usage report monthly --cached (whole process)",
           medir(o.vezes,
                 [&] {
                   return rodar_zn_usage(casa, {"report", "monthly", "--cached", "--db", milhao});
                 }),
           "< 500 ms");
  imprimir("1M rows: zn-usage report daily --cached (whole process)",
           medir(o.vezes,
                 [&] {
                   return rodar_zn_usage(casa, {"report", "daily", "--cached", "--db", milhao});
                 }),
           "-");
  imprimir("1M rows: monthly aggregation (in process)",
           medir(o.vezes, [&] { return relatorio(db_milhao, zn::Agrupamento::mensal); }), "-");
  imprimir("1M rows: project aggregation (in process)",
           medir(o.vezes, [&] { return relatorio(db_milhao, zn::Agrupamento::projeto); }), "-");
  return 0;
}
