// The ingestion driver over real files and a real database.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "apoio/ambiente.hpp"
#include "zn/idioma.hpp"
#include "zn/store.hpp"
#include "zn/texto.hpp"
#include "zn/usage/tokens.hpp"

namespace zn {
namespace {

namespace fs = std::filesystem;

// One complete assistant line in Claude's log format; its row is keyed "claude:" plus the message
// id and holds `entrada` input tokens.
std::string claude(const std::string& id, int entrada) {
  return R"({"type":"assistant","timestamp":"2025-03-01T10:00:00Z","message":{"id":")" + id +
         R"(","usage":{"input_tokens":)" + std::to_string(entrada) + "}}}\n";
}

// A Codex session_meta line: its cwd is given to the token events that follow it in the same file.
std::string sessao(const std::string& cwd) {
  return R"({"type":"session_meta","payload":{"cwd":")" + cwd + "\"}}\n";
}

// A Codex turn_context line: its model is given to the events that follow.
std::string turno(const std::string& modelo) {
  return R"({"type":"turn_context","payload":{"model":")" + modelo + "\"}}\n";
}

// A Codex token_count event: `entrada` becomes the row's input, while `total` is the running total
// used to spot an event that repeats the previous one. Its row is keyed by path and line index.
std::string evento(int total, int entrada = 1) {
  return R"({"type":"event_msg","payload":{"type":"token_count","info":{"last_token_usage":{"input_tokens":)" +
         std::to_string(entrada) + R"(},"total_token_usage":{"input_tokens":)" + std::to_string(total) +
         "}}}}\n";
}

// Binary append adds the bytes exactly as given and leaves earlier ones in place, so stored
// offsets remain valid.
void anexar(const fs::path& p, const std::string& texto) {
  std::ofstream f(p, std::ios::binary | std::ios::app);
  f << texto;
}

// Moves a file's modification time by `segundos`.
void mover_mtime(const fs::path& p, int segundos) {
  // Keeps the access time and moves only the modification time's seconds; a negative `segundos`
  // moves it into the past.
  struct stat st {};
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  const struct timespec tempos[2] = {st.st_atim, {st.st_mtim.tv_sec + segundos, st.st_mtim.tv_nsec}};
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), tempos, 0), 0);
}

class Ingestao : public ::testing::Test {
 protected:
  teste::PastaTemporaria pasta;
  // Claude folders, Codex folder and OpenCode database all under the temporary folder; none exist
  // until a test writes them.
  Raizes raizes{{pasta / "claude"}, pasta / "codex", pasta / "opencode.db"};
  std::string db = (pasta / "varnel.db").string();
  // A real database file rather than one in memory, so a second SQLite connection can watch what
  // gets committed.
  Store banco = std::move(Store::open(db)).valor();

  ResumoIngestao rodar() { return ingerir(banco, raizes); }

  // Reads every row over the whole int64 time range and sorts by key, so tests can index rows in a
  // fixed order.
  std::vector<TokenLinha> tokens() {
    auto r = banco.tokens_entre(std::numeric_limits<std::int64_t>::min(),
                                std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE(r.ok());
    std::sort(r->begin(), r->end(), [](const auto& a, const auto& b) { return a.chave < b.chave; });
    return *r;
  }
  std::vector<std::string> chaves() {
    std::vector<std::string> r;
    for (const auto& t : tokens())
      r.push_back(t.chave);
    return r;
  }
  std::optional<Cursor> cursor(const fs::path& p) { return banco.cursor(caminho_texto(p)).valor(); }
  // Changes whenever another connection commits.
  std::int64_t versao_dos_dados(sqlite3* outro) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(outro, "PRAGMA data_version", -1, &s, nullptr);
    sqlite3_step(s);
    const std::int64_t v = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return v;
  }
};

// Claude logs are any *.jsonl at any depth, and notes.txt is skipped; the "atalho" link leads
// outside and is followed, while "volta" loops back and must neither hang nor list anything twice.
// For Codex only rollout-*.jsonl counts. That leaves 4 files and 4 rows.
TEST_F(Ingestao, FindsLogFilesByNameAtAnyDepthAndSurvivesLinkLoops) {
  teste::escrever_arquivo(pasta / "claude/a/b/c/fundo.jsonl", claude("fundo", 1));
  teste::escrever_arquivo(pasta / "claude/topo.jsonl", claude("topo", 1));
  teste::escrever_arquivo(pasta / "claude/notes.txt", claude("notas", 1));
  teste::escrever_arquivo(pasta / "fora/ligado.jsonl", claude("ligado", 1));
  fs::create_directory_symlink(pasta / "fora", pasta / "claude/a/atalho");
  fs::create_directory_symlink(pasta / "claude", pasta / "claude/a/b/volta");
  teste::escrever_arquivo(pasta / "codex/2025/01/02/rollout-1.jsonl", evento(1));
  teste::escrever_arquivo(pasta / "codex/2025/01/02/session.jsonl", evento(1));
  teste::escrever_arquivo(pasta / "codex/rollout-2.json", evento(1));

  const ResumoIngestao r = rodar();
  EXPECT_EQ(r, (ResumoIngestao{4, 4, {}}));
  EXPECT_EQ(chaves(),
            (std::vector<std::string>{caminho_texto(pasta / "codex/2025/01/02/rollout-1.jsonl") + ":0",
                                      "claude:fundo", "claude:ligado", "claude:topo"}));
}

TEST_F(Ingestao, AllRootsMissingIsAnEmptyRun) {
  EXPECT_EQ(rodar(), ResumoIngestao{});
}

// First run: rows a and b plus one Codex event, so 3 new from 2 files; the second run still counts
// both files.
TEST_F(Ingestao, UnchangedFilesAreNeitherReadNorWritten) {
  teste::escrever_arquivo(pasta / "claude/p/s.jsonl", claude("a", 1) + claude("b", 2));
  teste::escrever_arquivo(pasta / "codex/rollout-1.jsonl", sessao("/w") + evento(5));
  EXPECT_EQ(rodar(), (ResumoIngestao{3, 2, {}}));

  sqlite3* outro = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &outro), SQLITE_OK);
  const std::int64_t antes = versao_dos_dados(outro);
  EXPECT_EQ(rodar(), (ResumoIngestao{0, 2, {}}));
  EXPECT_EQ(versao_dos_dados(outro), antes) << "nothing was committed";
  sqlite3_close(outro);
}

// Within a.jsonl x ends at 3; y is in both files, so whichever file is read last sets it to 2 or
// 6. Sorted, the rows are x, y, z.
TEST_F(Ingestao, ARepeatedMessageIdKeepsItsLastLinesValues) {
  teste::escrever_arquivo(pasta / "claude/p/a.jsonl", claude("x", 1) + claude("y", 2) + claude("x", 3));
  teste::escrever_arquivo(pasta / "claude/q/b.jsonl", claude("y", 4) + claude("z", 5) + claude("y", 6));
  EXPECT_EQ(rodar().novos, 3u);
  const auto t = tokens();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].entrada, 3);
  // The two files may be listed in either order.
  EXPECT_TRUE(t[1].entrada == 2 || t[1].entrada == 6) << t[1].entrada;
  EXPECT_EQ(t[2].entrada, 5);
}

// A file's rows reach the store in parts, all in its one transaction: a key
// repeated in a later part counts once and keeps its last values.
TEST_F(Ingestao, AFileOfManyPartsIsStoredWhole) {
  // Ids repeat as i % 5000: m0..m3999 appear twice and keep their second value (m0 = 5000, m3999 =
  // 8999), m4000..m4999 appear once. That gives 5000 Claude rows plus 9000 Codex events, 14000 in
  // all.
  std::string texto;
  for (int i = 0; i < 9000; ++i)
    texto += claude("m" + std::to_string(i % 5000), i);
  teste::escrever_arquivo(pasta / "claude/p/longo.jsonl", texto);
  std::string rollout = sessao("/w");
  for (int i = 0; i < 9000; ++i)
    rollout += evento(i + 1);
  teste::escrever_arquivo(pasta / "codex/rollout-longo.jsonl", rollout);

  EXPECT_EQ(rodar(), (ResumoIngestao{14000, 2, {}}));
  const auto t = tokens();
  ASSERT_EQ(t.size(), 14000u);
  const auto valor = [&](const std::string& chave) {
    const auto achado =
        std::find_if(t.begin(), t.end(), [&](const TokenLinha& l) { return l.chave == chave; });
    return achado == t.end() ? -1 : achado->entrada;
  };
  EXPECT_EQ(valor("claude:m0"), 5000);
  EXPECT_EQ(valor("claude:m3999"), 8999);
  EXPECT_EQ(valor("claude:m4000"), 4000);
  EXPECT_EQ(valor(caminho_texto(pasta / "codex/rollout-longo.jsonl") + ":9000"), 1);
  EXPECT_EQ(cursor(pasta / "claude/p/longo.jsonl")->offset, static_cast<std::int64_t>(texto.size()));
}

TEST_F(Ingestao, AnIncompleteLastLineWaitsForItsLineEnd) {
  const fs::path log = pasta / "claude/p/s.jsonl";
  const std::string primeira = claude("a", 1);
  std::string segunda = claude("b", 2);
  // Drops the newline: the second line is incomplete, so the offset stops after the first line
  // while tamanho records the whole file.
  segunda.pop_back();
  teste::escrever_arquivo(log, primeira + segunda);

  EXPECT_EQ(rodar().novos, 1u);
  EXPECT_EQ(cursor(log)->offset, static_cast<std::int64_t>(primeira.size()));
  EXPECT_EQ(cursor(log)->tamanho, static_cast<std::int64_t>(primeira.size() + segunda.size()));

  // A CRLF ending completes line b; after it the offset reaches the end of the file.
  anexar(log, "\r\n");
  EXPECT_EQ(rodar().novos, 1u);
  EXPECT_EQ(chaves(), (std::vector<std::string>{"claude:a", "claude:b"}));
  EXPECT_EQ(cursor(log)->offset, static_cast<std::int64_t>(fs::file_size(log)));
}

TEST_F(Ingestao, AFileIsReadAgainFromTheStartWhenItShrankOrWentBackInTime) {
  const fs::path log = pasta / "claude/p/s.jsonl";

  // Rewritten shorter than the offset.
  teste::escrever_arquivo(log, claude("a", 1) + claude("b", 1) + claude("c", 1));
  rodar();
  // The new file is shorter than the stored offset, so it is read from byte 0: only d is new, and
  // rows a, b and c stay stored.
  teste::escrever_arquivo(log, claude("d", 1));
  EXPECT_EQ(rodar().novos, 1u);
  EXPECT_EQ(cursor(log)->offset, static_cast<std::int64_t>(fs::file_size(log)));

  // Grown, with an older modification time: "d" is read again and updated.
  teste::escrever_arquivo(log, claude("d", 7) + claude("e", 1));
  // Larger than before but dated an hour earlier: read again from the start, so d becomes 7 and
  // only e counts as new. In key order a, b, c, d, e, index 3 is d.
  mover_mtime(log, -3600);
  EXPECT_EQ(rodar().novos, 1u);
  EXPECT_EQ(tokens()[3].chave, "claude:d");
  EXPECT_EQ(tokens()[3].entrada, 7);
  EXPECT_EQ(cursor(log)->offset, static_cast<std::int64_t>(fs::file_size(log)));
}

TEST_F(Ingestao, CodexReadFromTheStartAgainNumbersItsLinesFromZero) {
  const fs::path log = pasta / "codex/rollout-1.jsonl";
  const std::string k = caminho_texto(log);
  teste::escrever_arquivo(log, evento(1) + evento(2) + evento(3) + evento(4));
  EXPECT_EQ(rodar().novos, 4u);
  teste::escrever_arquivo(log, evento(10, 9) + "\n" + evento(30, 9));
  EXPECT_EQ(rodar().novos, 0u) << "the same keys are replaced";
  const auto t = tokens();
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0].chave, k + ":0");
  EXPECT_EQ(t[0].entrada, 9);
  EXPECT_EQ(t[1].entrada, 1) << "line 1 is blank now: its old row stays";
  EXPECT_EQ(t[2].entrada, 9);
}

TEST_F(Ingestao, CodexGoesOnWithItsContextStoredOrRebuilt) {
  const fs::path log = pasta / "codex/rollout-1.jsonl";
  const std::string k = caminho_texto(log);
  // Stored contexts to test: the one just written, none, JSON without line count or last total,
  // text that is not JSON, and a negative line count. Each uses its own database file v0.db to
  // v4.db.
  const std::optional<std::string> guardados[] = {"as stored", std::nullopt, R"({"cwd":"/w","modelo":"m"})",
                                                  "not json", R"({"linhas":-1,"cwd":"","modelo":""})"};
  int n = 0;
  for (const auto& guardado : guardados) {
    SCOPED_TRACE(guardado.value_or("NULL"));
    Store b = std::move(Store::open((pasta / ("v" + std::to_string(n++) + ".db")).string())).valor();
    teste::escrever_arquivo(log, sessao("/w") + turno("m") + evento(1));
    ingerir(b, raizes);
    auto c = *b.cursor(k).valor();
    // After three lines the context holds the line count, cwd, model and the last total as JSON
    // text.
    EXPECT_EQ(c.contexto, R"({"linhas":3,"cwd":"/w","modelo":"m","ultimo_total":"{\"input_tokens\":1}"})");
    if (guardado != "as stored") {
      c.contexto = guardado;
      ASSERT_TRUE(b.tokens_gravar({}, {c}).ok());
    }

    // The first new event repeats the stored total: only a context that
    // knows that total drops its line.
    anexar(log, evento(1, 5) + evento(2, 6));
    EXPECT_EQ(ingerir(b, raizes).novos, 1u);
    // Codex events carry no timestamp, so their rows sit at time 0.
    const auto novas = b.tokens_entre(0, 0).valor();
    ASSERT_EQ(novas.size(), 2u);
    // Picks whichever of the two rows is not the ":2" row from the first run.
    const TokenLinha& t = novas[0].chave == k + ":2" ? novas[1] : novas[0];
    EXPECT_EQ(t.chave, k + ":4");
    EXPECT_EQ(t.entrada, 6);
    EXPECT_EQ(t.cwd, "/w");
    EXPECT_EQ(t.modelo, "m");
    EXPECT_EQ(b.cursor(k).valor()->contexto,
              R"({"linhas":5,"cwd":"/w","modelo":"m","ultimo_total":"{\"input_tokens\":2}"})");
  }
}

TEST_F(Ingestao, LongLinesAcrossReadChunksKeepTheirLineNumbers) {
  const std::string enchimento =
      R"({"type":"response_item","payload":")" + std::string(9 << 20, 'x') + "\"}\n";
  const fs::path log = pasta / "codex/rollout-1.jsonl";
  const std::string k = caminho_texto(log);
  std::string texto = evento(1);
  for (int i = 0; i < 3000; ++i)
    texto += R"({"type":"response_item","payload":{"text":")" + std::string(2000, 'y') + "\"}}\n";
  texto += enchimento + evento(2);
  teste::escrever_arquivo(log, texto);
  teste::escrever_arquivo(pasta / "claude/longo.jsonl",
                          enchimento + R"({"message":{"id":"longo","usage":{"input_tokens":3},"content":")" +
                              std::string(5 << 20, 'z') + "\"}}\n");

  EXPECT_EQ(rodar(), (ResumoIngestao{3, 2, {}}));
  EXPECT_EQ(chaves(), (std::vector<std::string>{k + ":0", k + ":3002", "claude:longo"}));
  EXPECT_EQ(cursor(log)->offset, static_cast<std::int64_t>(texto.size()));
}

TEST_F(Ingestao, AFailedFileIsOneErrorLineAndTheRunGoesOn) {
  teste::escrever_arquivo(pasta / "claude/bom.jsonl", claude("a", 1));
  fs::create_directories(pasta / "codex");
  // Dangling links named like logs: both count as files, each gives one line with the system's
  // error text, and no cursor is stored for them.
  fs::create_symlink(pasta / "nada", pasta / "codex/rollout-quebrado.jsonl");
  fs::create_symlink(pasta / "nada", pasta / "claude/quebrado.jsonl");

  const ResumoIngestao r = rodar();
  EXPECT_EQ(r.novos, 1u);
  EXPECT_EQ(r.arquivos, 3u);
  EXPECT_EQ(r.erros,
            (std::vector<std::string>{
                caminho_texto(pasta / "claude/quebrado.jsonl") + ": No such file or directory",
                caminho_texto(pasta / "codex/rollout-quebrado.jsonl") + ": No such file or directory"}));
  EXPECT_FALSE(cursor(pasta / "claude/quebrado.jsonl"));
}

// Frees a reader stuck in open() on a FIFO: while the run lasts beyond a
// few seconds, each FIFO is opened for writing and closed again and again, so
// a reader that blocks sees an empty file and the test fails instead of
// hanging.
class Destravar {
 public:
  // Waits 5 s first, so a quick run never touches the FIFOs, then tries every 100 ms. A
  // non-blocking open for writing fails while no reader waits; once a reader is blocked it
  // succeeds, and the close gives that reader end of file.
  explicit Destravar(std::vector<fs::path> fifos)
      : fifos_(std::move(fifos)), vigia_([this] {
          std::unique_lock lk(mu_);
          if (cv_.wait_for(lk, std::chrono::seconds(5), [this] { return fim_; })) return;
          while (!cv_.wait_for(lk, std::chrono::milliseconds(100), [this] { return fim_; })) {
            for (const fs::path& f : fifos_) {
              const int fd = ::open(f.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
              if (fd >= 0) ::close(fd);
            }
          }
        }) {}
  // fim_ is set under the lock before notifying, so the predicate cannot miss it; the join ends
  // the thread before the members it uses go away.
  ~Destravar() {
    {
      std::lock_guard lk(mu_);
      fim_ = true;
    }
    cv_.notify_all();
    vigia_.join();
  }

 private:
  std::vector<fs::path> fifos_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool fim_ = false;
  // Declared last so the thread starts only after fifos_, mu_, cv_ and fim_ are built.
  std::thread vigia_;
};

// A FIFO named like a log would hold the run in open() for good, and a link
// to a device would be read as if it were a log (/dev/zero until memory runs
// out): anything but a regular file is one error line, and the run goes on.
TEST_F(Ingestao, ASpecialFileNamedLikeALogIsOneErrorLine) {
  teste::escrever_arquivo(pasta / "claude/p/bom.jsonl", claude("a", 1));
  teste::escrever_arquivo(pasta / "codex/2025/rollout-bom.jsonl", evento(1));
  const fs::path fifo_claude = pasta / "claude/p/fila.jsonl";
  const fs::path fifo_codex = pasta / "codex/2025/rollout-fila.jsonl";
  ASSERT_EQ(::mkfifo(fifo_claude.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(fifo_codex.c_str(), 0600), 0);
  // /dev/null rather than /dev/zero: without the guard this test must fail,
  // not eat the machine's memory.
  fs::create_symlink("/dev/null", pasta / "claude/p/nulo.jsonl");

  // Two runs give the same three errors, so nothing about the special files is stored between
  // runs. Files are 2 good logs, 2 FIFOs and the link, 5 in all; rows are new only in the first
  // run.
  for (int rodada = 0; rodada < 2; ++rodada) {
    ResumoIngestao r;
    {
      // The block makes the helper thread stop and join as soon as the run returns.
      const Destravar destravar({fifo_claude, fifo_codex});
      r = rodar();
    }
    EXPECT_EQ(r.novos, rodada == 0 ? 2u : 0u);
    EXPECT_EQ(r.arquivos, 5u);
    // Sorted, so the check does not depend on listing order.
    std::sort(r.erros.begin(), r.erros.end());
    EXPECT_EQ(r.erros, (std::vector<std::string>{
                           caminho_texto(fifo_claude) + ": não é um arquivo regular",
                           caminho_texto(pasta / "claude/p/nulo.jsonl") + ": não é um arquivo regular",
                           caminho_texto(fifo_codex) + ": não é um arquivo regular"}))
        << "run " << rodada;
  }
  EXPECT_FALSE(cursor(fifo_claude));
}

// ~/.config/claude is often a link to ~/.claude: a folder reached twice is
// listed once, under the path named first, so its logs keep their keys.
TEST_F(Ingestao, EachClaudeFolderIsListedOnceInTheOrderGiven) {
  teste::escrever_arquivo(pasta / "claude/p/a.jsonl", claude("a", 1));
  teste::escrever_arquivo(pasta / "outra/p/b.jsonl", claude("b", 1));
  fs::create_directory_symlink(pasta / "claude", pasta / "ligada");
  // "ligada" leads to the same folder as "claude" and is skipped, and the missing "falta" gives no
  // error, so 2 files and no duplicate keys.
  raizes.claude = {pasta / "claude", pasta / "ligada", pasta / "falta", pasta / "outra"};
  EXPECT_EQ(rodar(), (ResumoIngestao{2, 2, {}}));
  EXPECT_TRUE(cursor(pasta / "claude/p/a.jsonl"));
  EXPECT_FALSE(cursor(pasta / "ligada/p/a.jsonl"));
  EXPECT_TRUE(cursor(pasta / "outra/p/b.jsonl"));
}

TEST_F(Ingestao, PathsThatShareAKeyAreTakenOneAfterTheOther) {
  // Two folder names that differ only in invalid UTF-8 make one key (file
  // names must be valid UTF-8 to be listed). With the same size and time,
  // the second file finds the first one's cursor and is skipped.
  const fs::path a = pasta / "claude/p\xff/s.jsonl";
  const fs::path b = pasta / "claude/p\xfe/s.jsonl";
  // "primeir" has the same seven letters as "segundo", so both files are the same size.
  teste::escrever_arquivo(a, claude("primeir", 1));
  teste::escrever_arquivo(b, claude("segundo", 1));
  struct stat st {};
  ASSERT_EQ(::stat(a.c_str(), &st), 0);
  const struct timespec tempos[2] = {st.st_atim, st.st_mtim};
  // Copies a's times onto b, so b matches the cursor left by a.
  ASSERT_EQ(::utimensat(AT_FDCWD, b.c_str(), tempos, 0), 0);
  ASSERT_EQ(caminho_texto(a), caminho_texto(b));

  const ResumoIngestao r = rodar();
  EXPECT_EQ(r.arquivos, 2u);
  EXPECT_TRUE(r.erros.empty());
  EXPECT_EQ(r.novos, 1u);
  EXPECT_EQ(tokens().size(), 1u);
}

// One progress call per file. The last call is expected to carry 2 files and the total byte count;
// in the second run every byte figure is 0, since unchanged files are not read.
TEST_F(Ingestao, ProgressReportsFilesAndBytes) {
  teste::escrever_arquivo(pasta / "claude/a.jsonl", claude("a", 1));
  teste::escrever_arquivo(pasta / "claude/b.jsonl", claude("b", 1) + claude("c", 1));
  const std::uint64_t bytes =
      fs::file_size(pasta / "claude/a.jsonl") + fs::file_size(pasta / "claude/b.jsonl");
  std::vector<ProgressoIngestao> vistos;
  const auto anotar = [&](const ProgressoIngestao& p) { vistos.push_back(p); };

  ingerir(banco, raizes, anotar);
  ASSERT_EQ(vistos.size(), 2u);
  EXPECT_EQ(vistos[0].arquivos_feitos, 1u);
  EXPECT_EQ(vistos[1], (ProgressoIngestao{2, 2, bytes, bytes}));

  vistos.clear();
  ingerir(banco, raizes, anotar);
  ASSERT_EQ(vistos.size(), 2u);
  EXPECT_EQ(vistos[1], (ProgressoIngestao{2, 2, 0, 0})) << "nothing left to read";
}

// A log listed and then removed before its turn to be read: one error line
// for it, the rest of the run goes on, and what it stored before stays.
TEST_F(Ingestao, ALogThatDisappearsBetweenListingAndReading) {
  // Claude's root is listed before Codex's, so the Claude log's turn comes
  // first; on the second run it is unchanged and only the Codex log is read,
  // on this thread and at its turn.
  const fs::path a = pasta / "claude/a.jsonl";
  const fs::path b = pasta / "codex/2025/01/02/rollout-b.jsonl";
  teste::escrever_arquivo(a, claude("a", 1));
  teste::escrever_arquivo(b, evento(1));
  ASSERT_EQ(rodar(), (ResumoIngestao{2, 2, {}}));
  const auto antes = tokens();
  const auto cursor_b = cursor(b);

  anexar(b, evento(2));
  // Runs after the first file, the unchanged Claude log, so b is removed before its turn; the
  // event appended to it is never stored and its cursor stays as before.
  const auto apagar_b = [&](const ProgressoIngestao& p) {
    if (p.arquivos_feitos == 1) fs::remove(b);
  };
  const ResumoIngestao r = ingerir(banco, raizes, apagar_b);
  EXPECT_EQ(r.novos, 0u);
  ASSERT_EQ(r.erros.size(), 1u);
  EXPECT_EQ(r.erros[0], caminho_texto(b) + ": No such file or directory");
  EXPECT_EQ(tokens(), antes);
  EXPECT_EQ(cursor(b), cursor_b);

  // Gone for good: nothing to list, nothing to report, nothing lost.
  EXPECT_EQ(rodar(), (ResumoIngestao{0, 1, {}}));
  EXPECT_EQ(tokens(), antes);
}

class OpenCode : public Ingestao {
 protected:
  // Opens the OpenCode database named in raizes, runs the statement, checks that it succeeded and
  // prints SQLite's error text if it did not.
  void sql(const std::string& comando) {
    sqlite3* oc = nullptr;
    ASSERT_EQ(sqlite3_open(raizes.opencode.c_str(), &oc), SQLITE_OK);
    char* erro = nullptr;
    EXPECT_EQ(sqlite3_exec(oc, comando.c_str(), nullptr, nullptr, &erro), SQLITE_OK)
        << erro << ": " << comando;
    sqlite3_free(erro);
    sqlite3_close(oc);
  }
  void mensagem(const std::string& id, std::int64_t criado) {
    // A message row for session 's' whose JSON data gives role assistant and a creation time in
    // milliseconds.
    sql("INSERT INTO message VALUES ('" + id + R"(', 's', '{"role":"assistant","time":{"created":)" +
        std::to_string(criado) + "}}')");
  }
};

TEST_F(OpenCode, MessagesOfTheLastHourBeforeTheCursorAreReadAgain) {
  // 10^10 ms. The cursor's offset holds the newest creation time seen; the next run asks for
  // messages created strictly after offset − 3600000.
  const std::int64_t T = 10'000'000'000;
  sql("CREATE TABLE message (id TEXT, session_id TEXT, data TEXT); CREATE TABLE session (id TEXT, directory "
      "TEXT)");
  mensagem("m1", T);
  EXPECT_EQ(rodar(), (ResumoIngestao{1, 1, {}}));
  // Only the offset is set, to T; both size fields are 0 and there is no context.
  EXPECT_EQ(cursor(raizes.opencode), (Cursor{caminho_texto(raizes.opencode), T, 0, 0, std::nullopt}));

  mensagem("m2", T - 3'600'000);  // exactly at the bound: not asked for
  mensagem("m3", T - 10);
  EXPECT_EQ(rodar(), (ResumoIngestao{1, 1, {}})) << "m1 read again but not new; m3 new";
  EXPECT_EQ(chaves(), (std::vector<std::string>{"opencode:m1", "opencode:m3"}));
  EXPECT_EQ(cursor(raizes.opencode)->offset, T) << "nothing newer than the cursor";
}

// SQLite's json_extract fails the whole query on data that is not JSON; one
// such message must not keep every other one out.
TEST_F(OpenCode, AMessageWhoseDataIsNotJsonIsPassedOver) {
  sql("CREATE TABLE message (id TEXT, session_id TEXT, data TEXT); CREATE TABLE session (id TEXT, directory "
      "TEXT)");
  mensagem("m1", 1000);
  // The data ends before its closing braces, so it is not valid JSON; rows before and after it are
  // still read, and the offset reaches m3's 3000.
  sql(R"sql(INSERT INTO message VALUES ('quebrada', 's', '{"role":"assistant","time":{"created":2000'))sql");
  mensagem("m3", 3000);
  EXPECT_EQ(rodar(), (ResumoIngestao{2, 1, {}}));
  EXPECT_EQ(chaves(), (std::vector<std::string>{"opencode:m1", "opencode:m3"}));
  EXPECT_EQ(cursor(raizes.opencode)->offset, 3000);
}

TEST_F(OpenCode, ADatabaseWithoutItsTablesIsAnErrorLineAndNotCounted) {
  // The database without a message table gives one error line and is left out of the file count,
  // which is 1 for the Claude log.
  sql("CREATE TABLE outra (x)");
  teste::escrever_arquivo(pasta / "claude/a.jsonl", claude("a", 1));
  const ResumoIngestao r = rodar();
  EXPECT_EQ(r.arquivos, 1u);
  ASSERT_EQ(r.erros.size(), 1u);
  EXPECT_EQ(r.erros[0], caminho_texto(raizes.opencode) + ": no such table: message");
}

TEST(IngerirTokens, UnopenableDatabaseIsOneLineInTheCurrentLanguage) {
  teste::PastaTemporaria pasta;
  teste::escrever_arquivo(pasta / "arquivo", "not a folder");
  // The path runs through a regular file, so the database cannot be created.
  const std::string db = (pasta / "arquivo/sub/varnel.db").string();
  const Idioma antes = atual();
  for (const auto& [idioma, inicio] :
       {std::pair{Idioma::pt, "não consegui abrir "}, {Idioma::en, "couldn’t open "}}) {
    definir(idioma);
    const ExecucaoIngestao e = ingerir_tokens(db, {});
    EXPECT_FALSE(e.banco_aberto);
    EXPECT_EQ(e.resumo.novos, 0u);
    EXPECT_EQ(e.resumo.arquivos, 0u);
    ASSERT_EQ(e.resumo.erros.size(), 1u);
    EXPECT_EQ(e.resumo.erros[0].rfind(inicio + db + ": ", 0), 0u) << e.resumo.erros[0];
  }
  // Restores the language the process had before this test changed it.
  definir(antes);
}

TEST(Raizes, FollowTheVariablesTheToolsHonour) {
  teste::VariavelTemporaria home("HOME", "/casa");
  teste::VariavelTemporaria claude("CLAUDE_CONFIG_DIR", std::nullopt);
  teste::VariavelTemporaria codex("CODEX_HOME", std::nullopt);
  teste::VariavelTemporaria xdg("XDG_DATA_HOME", std::nullopt);
  const Raizes padrao{{"/casa/.claude/projects", "/casa/.config/claude/projects"},
                      "/casa/.codex/sessions",
                      "/casa/.local/share/opencode/opencode.db"};
  EXPECT_EQ(Raizes::padrao(), padrao);

  // CLAUDE_CONFIG_DIR is a comma list: entries are trimmed, empty ones dropped and a trailing
  // slash removed, so "/b/" gives "/b/projects". CODEX_HOME gets "/sessions" appended, and
  // XDG_DATA_HOME gets "opencode/opencode.db".
  claude.definir("/a, /b/ ,,");
  codex.definir("/cx");
  xdg.definir("/dados");
  EXPECT_EQ(Raizes::padrao(),
            (Raizes{{"/a/projects", "/b/projects"}, "/cx/sessions", "/dados/opencode/opencode.db"}));

  // Empty values count as unset; a relative XDG folder is ignored, as the
  // XDG rules say.
  claude.definir(" , ");
  codex.definir("");
  xdg.definir("dados");
  EXPECT_EQ(Raizes::padrao(), padrao);
}

TEST(IngerirTokens, ReadsTheDefaultRootsUnderHome) {
  teste::PastaTemporaria pasta;
  teste::VariavelTemporaria home("HOME", pasta.caminho().string());
  teste::escrever_arquivo(pasta / ".claude/projects/p/s.jsonl", claude("a", 1));
  teste::escrever_arquivo(pasta / ".codex/sessions/2025/rollout-1.jsonl", evento(1));
  const std::string db = (pasta / "dados/varnel.db").string();
  // A database under a folder that does not exist yet is still opened and used. The second run
  // finds both files unchanged.
  EXPECT_EQ(ingerir_tokens(db), (ResumoIngestao{2, 2, {}}));
  EXPECT_EQ(ingerir_tokens(db), (ResumoIngestao{0, 2, {}}));
}

}  // namespace
}  // namespace zn
