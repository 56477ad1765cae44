// Token ingestion over generated log trees:
//   - a first ingestion (every byte read, every line parsed, every row
//     stored) of a realistic tree and of a dense one (token lines only);
//   - a run with nothing changed over the realistic tree, already ingested
//     (a refresh's ingestion step), and over a tree of many small files.
// Each run is a process of its own (this program started again with
// --medir), so that the peak resident memory printed is that run's alone.
// With --antes=BINARY (this benchmark built against another version of the
// library) every run is made by both programs in turn, before then after,
// and the table holds both medians; a first ingestion by each also checks
// that both stored exactly the same rows and cursors. The trees stay under
// --pasta and are reused while their parameters match; they are read once
// before timing, so the figures are for files in the page cache.
//
//   ingestao_bench [--mb=1024] [--arquivos=10000] [--pasta=/tmp/zn_bench_ingestao] [--rodadas=5]
//                  [--antes=BINARY] [--so=first,dense,unchanged,many]
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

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
  int rodadas = 5;
  std::string antes;
  std::string so = "first,dense,unchanged,many";
};

// What one run measured.
struct Medida {
  double segundos = 0;
  double cpu = 0;  // user and system seconds of all its threads
  std::uint64_t novos = 0;
  std::uint64_t arquivos = 0;
  std::uint64_t erros = 0;
  double pico_mb = 0;
  std::string resumo;  // digest of the stored rows and cursors, when asked for
};

void apagar_banco(const fs::path& db) {
  for (const char* sufixo : {"", "-wal", "-shm"})
    fs::remove(db.string() + sufixo);
}

zn::Raizes raizes_de(const fs::path& arvore) {
  return {{arvore / "claude"}, arvore / "codex", arvore / "opencode.db"};
}

// FNV-1a over every value of a query's rows, in order.
void misturar(sqlite3* db, const char* sql, std::uint64_t& h, std::uint64_t& linhas) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) return;
  while (sqlite3_step(s) == SQLITE_ROW) {
    ++linhas;
    for (int i = 0; i < sqlite3_column_count(s); ++i) {
      const auto* t = sqlite3_column_text(s, i);
      const int n = sqlite3_column_bytes(s, i);
      for (int k = 0; k < n; ++k)
        h = (h ^ t[k]) * 0x100000001B3ULL;
      h = (h ^ (t ? 0x1F : 0x1E)) * 0x100000001B3ULL;
    }
  }
  sqlite3_finalize(s);
}

// The stored rows and cursors, in key order, as one digest.
std::string resumo_do_banco(const fs::path& db) {
  sqlite3* c = nullptr;
  if (sqlite3_open_v2(db.c_str(), &c, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(c);
    return "-";
  }
  std::uint64_t h = 0xCBF29CE484222325ULL, tokens = 0, cursores = 0;
  misturar(c, "SELECT * FROM uso_token ORDER BY chave", h, tokens);
  misturar(c, "SELECT * FROM uso_cursor ORDER BY arquivo", h, cursores);
  sqlite3_close(c);
  char buf[80];
  std::snprintf(buf, sizeof buf, "%llu/%llu/%016llx", static_cast<unsigned long long>(tokens),
                static_cast<unsigned long long>(cursores), static_cast<unsigned long long>(h));
  return buf;
}

// One run in this process: `--medir=TREE --db=DB [--apagar] [--resumir]`.
// Opening the database (schema and seeds) is not part of the timing.
int medir(const fs::path& arvore, const fs::path& db, bool apagar, bool resumir) {
  if (apagar) apagar_banco(db);
  Medida m;
  {
    auto banco = zn::Store::open(db.string());
    if (!banco) {
      std::fprintf(stderr, "%s: %s\n", db.c_str(), banco.erro().texto().c_str());
      return 1;
    }
    const auto cpu = [] {
      rusage uso{};
      ::getrusage(RUSAGE_SELF, &uso);
      const auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
      return std::pair{s(uso.ru_utime) + s(uso.ru_stime), static_cast<double>(uso.ru_maxrss) / 1024.0};
    };
    const double cpu_antes = cpu().first;
    const auto inicio = std::chrono::steady_clock::now();
    const zn::ResumoIngestao r = zn::ingerir(*banco, raizes_de(arvore));
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - inicio;
    const auto [cpu_depois, pico] = cpu();
    m = {d.count(), cpu_depois - cpu_antes, r.novos, r.arquivos, r.erros.size(), pico, "-"};
  }
  if (resumir) m.resumo = resumo_do_banco(db);
  std::printf("%.6f %.6f %llu %llu %llu %.2f %s\n", m.segundos, m.cpu,
              static_cast<unsigned long long>(m.novos), static_cast<unsigned long long>(m.arquivos),
              static_cast<unsigned long long>(m.erros), m.pico_mb, m.resumo.c_str());
  return 0;
}

// Runs `programa --medir=...` and reads its one line of figures.
std::optional<Medida> rodar(const std::string& programa, const fs::path& arvore, const fs::path& db,
                            bool apagar, bool resumir) {
  std::string cmd = "'" + programa + "' --medir='" + arvore.string() + "' --db='" + db.string() + "'";
  if (apagar) cmd += " --apagar";
  if (resumir) cmd += " --resumir";
  std::FILE* p = ::popen(cmd.c_str(), "r");
  if (p == nullptr) return std::nullopt;
  char linha[512] = {};
  const bool leu = std::fgets(linha, sizeof linha, p) != nullptr;
  const int estado = ::pclose(p);
  if (!leu || estado != 0) return std::nullopt;
  std::istringstream in(linha);
  Medida m;
  if (!(in >> m.segundos >> m.cpu >> m.novos >> m.arquivos >> m.erros >> m.pico_mb >> m.resumo))
    return std::nullopt;
  return m;
}

std::string descricao(const ParametrosCorpus& p) {
  return std::to_string(p.bytes) + " " + std::to_string(p.arquivos) + " " + std::to_string(p.menor_arquivo) +
         " " + std::to_string(p.maior_arquivo) + " " + std::to_string(p.fracao_codex) + " " +
         std::to_string(p.semente) + (p.denso ? " denso v2" : " v1");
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
  int canal[2];
  if (::pipe(canal) != 0) return c;
  const pid_t filho = ::fork();
  if (filho == 0) {
    ::close(canal[0]);
    const Corpus r = zn::bench::gerar_corpus(arvore, p);
    (void)!::write(canal[1], &r, sizeof r);
    ::_exit(0);
  }
  ::close(canal[1]);
  if (filho < 0 || ::read(canal[0], &c, sizeof c) != static_cast<ssize_t>(sizeof c)) c = {};
  ::close(canal[0]);
  if (filho > 0) ::waitpid(filho, nullptr, 0);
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

double mediana(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One benchmark: a tree, a database, and whether each run starts from an
// empty database.
struct Caso {
  std::string nome;
  fs::path arvore;
  Corpus corpus;
  fs::path db;
  bool primeira;
};

struct Figuras {
  std::vector<double> segundos, cpu, pico_mb, linhas_s;
  std::uint64_t novos = 0, arquivos = 0, erros = 0;
  std::string resumo = "-";
  bool falhou = false;

  void somar(const Medida& m) {
    segundos.push_back(m.segundos);
    cpu.push_back(m.cpu);
    pico_mb.push_back(m.pico_mb);
    linhas_s.push_back(m.segundos > 0 ? static_cast<double>(m.novos) / m.segundos : 0);
    novos = m.novos;
    arquivos = m.arquivos;
    erros = std::max(erros, m.erros);
  }
};

void linha_da_tabela(const char* quando, const Figuras& f) {
  if (f.falhou || f.segundos.empty()) {
    std::printf("  %-7s  failed\n", quando);
    return;
  }
  const auto [menor, maior] = std::minmax_element(f.segundos.begin(), f.segundos.end());
  std::printf(
      "  %-7s %9.1f ms (%.1f-%.1f)  cpu %8.1f ms  peak %6.1f MB  %9.0f rows/s  %8llu rows  %6llu files  %llu "
      "errors\n",
      quando, mediana(f.segundos) * 1e3, *menor * 1e3, *maior * 1e3, mediana(f.cpu) * 1e3, mediana(f.pico_mb),
      mediana(f.linhas_s), static_cast<unsigned long long>(f.novos),
      static_cast<unsigned long long>(f.arquivos), static_cast<unsigned long long>(f.erros));
}

}  // namespace

int main(int argc, char** argv) {
  Opcoes o;
  std::optional<fs::path> medir_arvore;
  fs::path medir_db;
  bool apagar = false, resumir = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const auto valor = [&](const char* nome) -> std::optional<std::string> {
      const std::string prefixo = std::string(nome) + "=";
      if (a.rfind(prefixo, 0) != 0) return std::nullopt;
      return a.substr(prefixo.size());
    };
    if (auto v = valor("--mb")) {
      o.mb = std::stoull(*v);
    } else if (auto v2 = valor("--arquivos")) {
      o.arquivos = std::stoull(*v2);
    } else if (auto v3 = valor("--pasta")) {
      o.pasta = *v3;
    } else if (auto v4 = valor("--rodadas")) {
      o.rodadas = std::max(1, std::stoi(*v4));
    } else if (auto v5 = valor("--antes")) {
      o.antes = fs::absolute(*v5).string();
    } else if (auto v6 = valor("--so")) {
      o.so = *v6;
    } else if (auto v7 = valor("--medir")) {
      medir_arvore = *v7;
    } else if (auto v8 = valor("--db")) {
      medir_db = *v8;
    } else if (a == "--apagar") {
      apagar = true;
    } else if (a == "--resumir") {
      resumir = true;
    } else {
      std::fprintf(stderr, "unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  if (medir_arvore) return medir(*medir_arvore, medir_db, apagar, resumir);

  const std::string eu = fs::canonical("/proc/self/exe").string();
  const auto pedido = [&](const char* nome) {
    return ("," + o.so + ",").find("," + std::string(nome) + ",") != std::string::npos;
  };

  ParametrosCorpus realista;
  realista.bytes = o.mb << 20;
  // 24 sessions of 13.7 MB with nothing but token lines: about 1.1 million
  // rows in 330 MB.
  ParametrosCorpus denso;
  denso.bytes = ~std::uint64_t{0};
  denso.arquivos = 24;
  denso.menor_arquivo = denso.maior_arquivo = 13'700'000;
  denso.semente = 3;
  denso.denso = true;
  ParametrosCorpus muitos;
  muitos.bytes = ~std::uint64_t{0};
  muitos.arquivos = o.arquivos;
  muitos.menor_arquivo = 2 << 10;
  muitos.maior_arquivo = 64 << 10;
  muitos.semente = 2;

  std::vector<Caso> casos;
  const fs::path arvore_realista = o.pasta / ("arvore-" + std::to_string(o.mb) + "MB");
  const fs::path arvore_densa = o.pasta / "arvore-densa-24";
  const fs::path arvore_muitos = o.pasta / ("arvore-" + std::to_string(o.arquivos) + "-arquivos");
  if (pedido("first") || pedido("unchanged")) {
    const Corpus c = preparar(arvore_realista, realista);
    if (pedido("first"))
      casos.push_back({"first ingestion, realistic tree", arvore_realista, c, o.pasta / "primeira.db", true});
    if (pedido("unchanged"))
      casos.push_back({"unchanged run, realistic tree already ingested", arvore_realista, c,
                       o.pasta / "realista.db", false});
  }
  if (pedido("dense")) {
    casos.push_back({"first ingestion, dense tree", arvore_densa, preparar(arvore_densa, denso),
                     o.pasta / "densa.db", true});
  }
  if (pedido("many")) {
    casos.push_back({"unchanged run, many small files", arvore_muitos, preparar(arvore_muitos, muitos),
                     o.pasta / "muitos.db", false});
  }
  for (const Caso& c : casos) {
    aquecer(c.arvore);
    // An unchanged run needs the tree ingested once; both programs then
    // run over that same database, which they leave as it was.
    if (!c.primeira && !rodar(eu, c.arvore, c.db, true, false)) {
      std::fprintf(stderr, "could not ingest %s\n", c.arvore.c_str());
      return 1;
    }
  }

  std::map<std::string, Figuras> antes, depois;
  for (int r = 0; r < o.rodadas; ++r) {
    for (const Caso& c : casos) {
      // Before and after take turns, so that both meet the same machine.
      for (int lado = 0; lado < 2; ++lado) {
        const bool e_antes = lado == 0;
        if (e_antes && o.antes.empty()) continue;
        Figuras& f = (e_antes ? antes : depois)[c.nome];
        const fs::path db = c.primeira ? fs::path(c.db.string() + (e_antes ? ".antes" : ".depois")) : c.db;
        const bool conferir = c.primeira && r == 0;
        const auto m = rodar(e_antes ? o.antes : eu, c.arvore, db, c.primeira, conferir);
        if (!m) {
          f.falhou = true;
          continue;
        }
        f.somar(*m);
        if (conferir) f.resumo = m->resumo;
        if (c.primeira) apagar_banco(db);
      }
    }
  }

  std::printf(
      "\nmedians of %d alternating runs (wall time, its min-max in brackets, and cpu: user and system time "
      "of "
      "all threads), each run a process of its own\n",
      o.rodadas);
  for (const Caso& c : casos) {
    std::printf("%s: %llu files, %.1f MB\n", c.nome.c_str(),
                static_cast<unsigned long long>(c.corpus.arquivos),
                static_cast<double>(c.corpus.bytes) / 1e6);
    if (!o.antes.empty()) linha_da_tabela("before", antes[c.nome]);
    linha_da_tabela(o.antes.empty() ? "now" : "after", depois[c.nome]);
    if (!o.antes.empty()) {
      const Figuras& a = antes[c.nome];
      const Figuras& d = depois[c.nome];
      if (!a.segundos.empty() && !d.segundos.empty()) {
        std::printf("  after/before: time %.2f, cpu %.2f, peak memory %.2f",
                    mediana(d.segundos) / mediana(a.segundos), mediana(d.cpu) / mediana(a.cpu),
                    mediana(d.pico_mb) / mediana(a.pico_mb));
        if (c.primeira) {
          std::printf(", stored rows and cursors %s (%s)", a.resumo == d.resumo ? "identical" : "DIFFERENT",
                      d.resumo.c_str());
        }
        std::printf("\n");
      }
    } else if (c.primeira) {
      std::printf("  stored rows/cursors/digest: %s\n", depois[c.nome].resumo.c_str());
    }
  }
  return 0;
}
