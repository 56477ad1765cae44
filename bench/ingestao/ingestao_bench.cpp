// Token ingestion over generated log trees: a first ingestion (every byte
// read, every line parsed, every row stored) and a run with nothing changed.
// Each run happens in a child process of its own, so that the peak resident
// memory printed is that run's. The trees stay under --pasta and are reused
// while their parameters match; they are read once before timing, so the
// figures are for files in the page cache.
//
//   ingestao_bench [--mb=1024] [--arquivos=10000] [--pasta=/tmp/zn_bench_ingestao] [benchmark flags]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <type_traits>

#include "corpus.hpp"
#include "zn/store.hpp"
#include "zn/usage/tokens.hpp"

namespace {

namespace fs = std::filesystem;
using zn::bench::Corpus;
using zn::bench::ParametrosCorpus;

struct Opcoes {
  std::uint64_t mb = 1024;
  std::uint64_t arquivos = 10'000;
  fs::path pasta = "/tmp/zn_bench_ingestao";
};

// What one run measured, passed from the child through a pipe.
struct Medida {
  bool ok = false;
  double segundos = 0;
  std::uint64_t novos = 0;
  std::uint64_t arquivos = 0;
  std::uint64_t erros = 0;
  long pico_kb = 0;
};

// `rodada()` run in a child process; its result comes back through a pipe
// (a default value when the child dies first).
template <class T>
T em_processo_filho(const std::function<T()>& rodada) {
  static_assert(std::is_trivially_copyable_v<T>);
  int canal[2];
  if (::pipe(canal) != 0) return {};
  const pid_t filho = ::fork();
  if (filho == 0) {
    ::close(canal[0]);
    const T r = rodada();
    (void)!::write(canal[1], &r, sizeof r);
    ::_exit(0);
  }
  ::close(canal[1]);
  T r{};
  if (filho < 0 || ::read(canal[0], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) r = {};
  ::close(canal[0]);
  if (filho > 0) ::waitpid(filho, nullptr, 0);
  return r;
}

void apagar_banco(const fs::path& db) {
  for (const char* sufixo : {"", "-wal", "-shm"})
    fs::remove(db.string() + sufixo);
}

zn::Raizes raizes_de(const fs::path& arvore) {
  return {{arvore / "claude"}, arvore / "codex", arvore / "opencode.db"};
}

// Opening the database (schema and seeds) is not part of the timing.
Medida ingerir_arvore(const fs::path& arvore, const fs::path& db) {
  auto banco = zn::Store::open(db.string());
  if (!banco) return {};
  const auto inicio = std::chrono::steady_clock::now();
  const zn::ResumoIngestao r = zn::ingerir(*banco, raizes_de(arvore));
  const std::chrono::duration<double> d = std::chrono::steady_clock::now() - inicio;
  rusage uso{};
  ::getrusage(RUSAGE_SELF, &uso);
  return {true, d.count(), r.novos, r.arquivos, r.erros.size(), uso.ru_maxrss};
}

std::string descricao(const ParametrosCorpus& p) {
  return std::to_string(p.bytes) + " " + std::to_string(p.arquivos) + " " + std::to_string(p.menor_arquivo) +
         " " + std::to_string(p.maior_arquivo) + " " + std::to_string(p.fracao_codex) + " " +
         std::to_string(p.semente) + " v1";
}

// The tree for these parameters, generated (in a child, to keep this
// process small) unless a matching one is already there.
Corpus preparar(const fs::path& arvore, const ParametrosCorpus& p) {
  const fs::path selo = arvore / "parametros";
  Corpus c;
  {
    std::ifstream f(selo);
    std::string linha;
    if (std::getline(f, linha) && linha == descricao(p) && f >> c.arquivos >> c.bytes) return c;
  }
  std::printf("generating %s ...\n", arvore.c_str());
  std::fflush(stdout);
  fs::remove_all(arvore);
  c = em_processo_filho<Corpus>([&] { return zn::bench::gerar_corpus(arvore, p); });
  std::ofstream(selo) << descricao(p) << "\n" << c.arquivos << " " << c.bytes << "\n";
  return c;
}

// Reads every file once so that the runs find them in the page cache.
void aquecer(const fs::path& arvore) {
  std::vector<char> buf(1 << 20);
  for (const auto& e : fs::recursive_directory_iterator(arvore)) {
    if (!e.is_regular_file()) continue;
    const int fd = ::open(e.path().c_str(), O_RDONLY);
    if (fd < 0) continue;
    while (::read(fd, buf.data(), buf.size()) > 0) {
    }
    ::close(fd);
  }
}

void relatar(benchmark::State& st, const Corpus& c, const Medida& m) {
  st.SetIterationTime(m.segundos);
  st.counters["MB/s"] = static_cast<double>(c.bytes) / 1e6 / m.segundos;
  st.counters["rows/s"] = static_cast<double>(m.novos) / m.segundos;
  st.counters["rows"] = static_cast<double>(m.novos);
  st.counters["files"] = static_cast<double>(m.arquivos);
  st.counters["errors"] = static_cast<double>(m.erros);
  st.counters["peak_RSS_MB"] = static_cast<double>(m.pico_kb) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Opcoes o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--mb=", 0) == 0) {
      o.mb = std::stoull(a.substr(5));
    } else if (a.rfind("--arquivos=", 0) == 0) {
      o.arquivos = std::stoull(a.substr(11));
    } else if (a.rfind("--pasta=", 0) == 0) {
      o.pasta = a.substr(8);
    } else {
      std::fprintf(stderr, "unknown argument %s\n", a.c_str());
      return 2;
    }
  }

  ParametrosCorpus grande;
  grande.bytes = o.mb << 20;
  ParametrosCorpus muitos;
  muitos.bytes = ~std::uint64_t{0};
  muitos.arquivos = o.arquivos;
  muitos.menor_arquivo = 2 << 10;
  muitos.maior_arquivo = 64 << 10;
  muitos.semente = 2;

  const fs::path arvore_grande = o.pasta / ("arvore-" + std::to_string(o.mb) + "MB");
  const fs::path arvore_muitos = o.pasta / ("arvore-" + std::to_string(o.arquivos) + "-arquivos");
  const Corpus c_grande = preparar(arvore_grande, grande);
  const Corpus c_muitos = preparar(arvore_muitos, muitos);
  aquecer(arvore_grande);
  aquecer(arvore_muitos);
  std::printf("first ingestion tree: %llu files, %.1f MB; unchanged-run tree: %llu files, %.1f MB\n",
              static_cast<unsigned long long>(c_grande.arquivos), static_cast<double>(c_grande.bytes) / 1e6,
              static_cast<unsigned long long>(c_muitos.arquivos), static_cast<double>(c_muitos.bytes) / 1e6);
  std::fflush(stdout);

  const fs::path db_primeira = o.pasta / "primeira.db";
  const fs::path db_sem_mudanca = o.pasta / "sem_mudanca.db";
  apagar_banco(db_sem_mudanca);
  const Medida preparo =
      em_processo_filho<Medida>([&] { return ingerir_arvore(arvore_muitos, db_sem_mudanca); });
  if (!preparo.ok) {
    std::fprintf(stderr, "could not ingest %s\n", arvore_muitos.c_str());
    return 1;
  }

  benchmark::RegisterBenchmark("ingestion/first",
                               [&](benchmark::State& st) {
                                 for (auto _ : st) {
                                   apagar_banco(db_primeira);
                                   const Medida m = em_processo_filho<Medida>(
                                       [&] { return ingerir_arvore(arvore_grande, db_primeira); });
                                   if (!m.ok) {
                                     st.SkipWithError("the database could not be opened");
                                     break;
                                   }
                                   relatar(st, c_grande, m);
                                 }
                               })
      ->UseManualTime()
      ->Iterations(1)
      ->Repetitions(3)
      ->Unit(benchmark::kMillisecond);

  benchmark::RegisterBenchmark("ingestion/unchanged",
                               [&](benchmark::State& st) {
                                 for (auto _ : st) {
                                   const Medida m = em_processo_filho<Medida>(
                                       [&] { return ingerir_arvore(arvore_muitos, db_sem_mudanca); });
                                   if (!m.ok) {
                                     st.SkipWithError("the database could not be opened");
                                     break;
                                   }
                                   relatar(st, c_muitos, m);
                                 }
                               })
      ->UseManualTime()
      ->Iterations(1)
      ->Repetitions(5)
      ->Unit(benchmark::kMillisecond);

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  apagar_banco(db_primeira);
  return 0;
}
