// Ingestion that is killed, or that finds the database locked, loses nothing:
// the next run ends exactly where an undisturbed run would have.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "apoio/ambiente.hpp"
#include "zn/store.hpp"
#include "zn/texto.hpp"
#include "zn/usage/tokens.hpp"

namespace zn {
namespace {

namespace fs = std::filesystem;
using Linhas = std::vector<std::vector<std::string>>;

// Every row of a query, as text.
Linhas consultar(const std::string& db, const char* sql) {
  sqlite3* c = nullptr;
  EXPECT_EQ(sqlite3_open_v2(db.c_str(), &c, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(c, sql, -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(c);
  Linhas r;
  while (sqlite3_step(s) == SQLITE_ROW) {
    std::vector<std::string> linha;
    for (int i = 0; i < sqlite3_column_count(s); ++i) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
      linha.push_back(t ? t : "NULL");
    }
    r.push_back(std::move(linha));
  }
  sqlite3_finalize(s);
  sqlite3_close(c);
  return r;
}

Linhas tokens(const std::string& db) {
  return consultar(db, "SELECT * FROM uso_token ORDER BY chave");
}
Linhas cursores(const std::string& db) {
  return consultar(db, "SELECT * FROM uso_cursor ORDER BY arquivo");
}

// Claude and Codex logs with the awkward lines real ones have: repeated
// message ids, big tool results, blank, broken and unfinished lines, CRLF,
// repeated totals, events without usage.
void escrever_logs(const fs::path& raiz, int arquivos) {
  // Each file gets 400 assistant lines whose ids use i / 3, so every message id appears three
  // times (i = 0, 1, 2 share msg_f_0). Every 7th line adds a 20000-byte user line, and every 50th
  // adds a blank line followed by a broken JSON line.
  const std::string grande(20000, 'r');
  for (int f = 0; f < arquivos; ++f) {
    // Every third file (f = 0, 3, 6, 9) uses CRLF line ends, so both line-end styles are ingested
    // in one run.
    const std::string fim = f % 3 == 0 ? "\r\n" : "\n";
    std::string claude, codex;
    codex += R"({"type":"session_meta","payload":{"cwd":"/p/)" + std::to_string(f) + "\"}}" + fim;
    for (int i = 0; i < 400; ++i) {
      const std::string id = "msg_" + std::to_string(f) + "_" + std::to_string(i / 3);
      claude += R"({"type":"assistant","cwd":"/p","timestamp":"2025-03-01T10:00:0)" + std::to_string(i % 10) +
                R"(.5Z","message":{"id":")" + id + R"(","model":"claude-x","usage":{"input_tokens":)" +
                std::to_string(i) + R"(,"output_tokens":)" + std::to_string(f) + "}}}" + fim;
      if (i % 7 == 0) claude += R"({"type":"user","message":{"content":")" + grande + "\"}}" + fim;
      if (i % 50 == 0) claude += fim + "{\"broken\":" + fim;
      if (i % 40 == 0)
        codex += R"({"type":"turn_context","payload":{"model":"gpt-)" + std::to_string(i) + "\"}}" + fim;
      codex += R"({"type":"response_item","payload":{"text":")" + grande.substr(0, 3000) + "\"}}" + fim;
      // The total is i / 2, so it repeats in pairs (i = 2 and 3 both give 1). Half of the
      // token_count lines repeat the previous total.
      codex +=
          R"({"type":"event_msg","payload":{"type":"token_count","info":{"last_token_usage":{"input_tokens":)" +
          std::to_string(i) + R"(},"total_token_usage":{"input_tokens":)" + std::to_string(i / 2) + "}}}}" +
          fim;
      if (i % 30 == 0) codex += R"({"type":"event_msg","payload":{"type":"token_count","info":null}})" + fim;
    }
    // Files with f % 4 == 1 end in an unterminated line, which must stay unread until it is
    // completed.
    if (f % 4 == 1) claude += R"({"type":"assistant","message":{"id":"half)";
    // The Claude files are spread over the five project folders p0 to p4 under the single Claude
    // root.
    teste::escrever_arquivo(
        raiz / "claude" / ("p" + std::to_string(f % 5)) / ("s" + std::to_string(f) + ".jsonl"), claude);
    teste::escrever_arquivo(raiz / "codex/2025/03" / ("rollout-" + std::to_string(f) + ".jsonl"), codex);
  }
}

class Interrupcao : public ::testing::Test {
 protected:
  teste::PastaTemporaria pasta;
  // The OpenCode path is never written by these tests, so only the Claude and Codex roots supply
  // files.
  Raizes raizes{{pasta / "claude"}, pasta / "codex", pasta / "opencode.db"};

  // Opens (or creates) the store and runs one full ingestion in this process.
  ResumoIngestao rodar(const std::string& db) {
    auto banco = Store::open(db);
    EXPECT_TRUE(banco.ok());
    return ingerir(*banco, raizes);
  }

  // Runs an ingestion in a child process that is killed with SIGKILL, either
  // after `apos_arquivos` files or after `apos` of wall time; returns whether
  // the kill came before the child finished.
  bool rodar_e_matar(const std::string& db, int apos_arquivos, std::chrono::microseconds apos) {
    // The child uses _exit so that it skips gtest teardown and atexit handlers. If the store fails
    // to open, the child exits with status 2, which reads as not killed.
    const pid_t filho = fork();
    if (filho == 0) {
      auto banco = Store::open(db);
      if (!banco) _exit(2);
      // Kill by file count: the child raises SIGKILL on itself when progress reports that count.
      // apos_arquivos = -1 never matches, which leaves the kill to the parent's timer.
      ingerir(*banco, raizes, [&](const ProgressoIngestao& p) {
        if (static_cast<int>(p.arquivos_feitos) == apos_arquivos) ::raise(SIGKILL);
      });
      _exit(0);
    }
    // A zero delay means the parent only waits, because the child kills itself.
    if (apos.count() > 0) {
      std::this_thread::sleep_for(apos);
      ::kill(filho, SIGKILL);
    }
    int status = 0;
    ::waitpid(filho, &status, 0);
    // If the child finished before the timer fired, it exited normally and this returns false. The
    // timed cases accept that outcome.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }
};

TEST_F(Interrupcao, AKilledRunFollowedByAnotherEndsLikeAnUndisturbedOne) {
  constexpr int kArquivos = 12;
  escrever_logs(pasta.caminho(), kArquivos);
  const std::string referencia = (pasta / "referencia.db").string();
  const auto inicio = std::chrono::steady_clock::now();
  // The undisturbed run is both the expected result and the clock that scales the timed kills.
  const ResumoIngestao r = rodar(referencia);
  const auto duracao =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - inicio);
  ASSERT_TRUE(r.erros.empty());
  // 12 Claude files plus 12 Codex files make 24, and each file keeps one cursor row.
  ASSERT_EQ(r.arquivos, 2u * kArquivos);
  const Linhas esperados = tokens(referencia);
  const Linhas cursores_esperados = cursores(referencia);
  ASSERT_EQ(cursores_esperados.size(), 2u * kArquivos);

  struct Momento {
    int apos_arquivos;
    double fracao;
  };
  // After a commit (first file, mid-run, the last log file), then at points
  // in time that mostly land inside a transaction.
  const Momento momentos[] = {{1, 0}, {kArquivos, 0}, {2 * kArquivos, 0}, {-1, 0.1}, {-1, 0.3}, {-1, 0.6}};
  int n = 0;
  for (const Momento& m : momentos) {
    SCOPED_TRACE(::testing::Message() << "files " << m.apos_arquivos << ", time " << m.fracao);
    const std::string db = (pasta / ("morto" + std::to_string(n++) + ".db")).string();
    ASSERT_TRUE(Store::open(db).ok());  // the schema exists before the clock starts
    // For example, a 200000 µs reference run with fraction 0.3 gives a kill after 60000 µs.
    const auto atraso = std::chrono::microseconds(static_cast<std::int64_t>(duracao.count() * m.fracao));
    const bool morto = rodar_e_matar(db, m.apos_arquivos, atraso);
    // Only the count-based kills have a known state: when progress reports n files, n cursor rows
    // must already be committed. A timed kill may land anywhere, or after the run has ended.
    if (m.apos_arquivos > 0) {
      ASSERT_TRUE(morto);
      EXPECT_EQ(cursores(db).size(), static_cast<std::size_t>(m.apos_arquivos))
          << "every file before the kill";
    }
    // The rerun must produce rows and cursors identical to the reference, with no duplicates and
    // no gaps.
    const ResumoIngestao depois = rodar(db);
    EXPECT_TRUE(depois.erros.empty());
    EXPECT_EQ(tokens(db), esperados);
    EXPECT_EQ(cursores(db), cursores_esperados);
  }
}

TEST_F(Interrupcao, ALockedDatabaseCostsOneLinePerChangedSourceAndNothingElse) {
  teste::escrever_arquivo(pasta / "claude/p/antigo.jsonl",
                          R"({"message":{"id":"velho","usage":{"input_tokens":1}}})"
                          "\n");
  const std::string db = (pasta / "varnel.db").string();
  // The first run reads the single old file and stores its one row and cursor.
  ASSERT_EQ(rodar(db), (ResumoIngestao{1, 1, {}}));

  teste::escrever_arquivo(pasta / "claude/p/novo.jsonl",
                          R"({"message":{"id":"novo","usage":{"input_tokens":2}}})"
                          "\n");
  // Even an empty last_token_usage yields a row, so this file adds one row.
  teste::escrever_arquivo(
      pasta / "codex/rollout-1.jsonl",
      R"({"type":"event_msg","payload":{"type":"token_count","info":{"last_token_usage":{}}}})"
      "\n");

  // Another connection holds the write lock for longer than the 5-second
  // busy timeout: each changed source waits that long, then fails alone.
  auto banco = Store::open(db);
  ASSERT_TRUE(banco.ok());
  sqlite3* outro = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &outro), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock and holds it. The store's connection can still read but
  // cannot write, so each changed source waits out the busy timeout, which makes this test take
  // about ten seconds.
  ASSERT_EQ(sqlite3_exec(outro, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  const ResumoIngestao bloqueado = ingerir(*banco, raizes);
  // The lock is released before the retry below, so that the retry is not blocked too.
  sqlite3_exec(outro, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(outro);

  EXPECT_EQ(bloqueado.novos, 0u);
  // All three files are counted, but only the two changed ones fail. The unchanged old file needs
  // no write and so reports no error.
  EXPECT_EQ(bloqueado.arquivos, 3u);
  EXPECT_EQ(bloqueado.erros, (std::vector<std::string>{
                                 caminho_texto(pasta / "claude/p/novo.jsonl") + ": database is locked",
                                 caminho_texto(pasta / "codex/rollout-1.jsonl") + ": database is locked"}));
  // The failed sources left no cursor behind, so the retry will read them again from the start.
  EXPECT_EQ(cursores(db).size(), 1u);

  // The retry on the same store adds only the two pending rows. The old row is not stored again.
  EXPECT_EQ(ingerir(*banco, raizes), (ResumoIngestao{2, 3, {}}));
  EXPECT_EQ(tokens(db).size(), 3u);
  EXPECT_EQ(cursores(db).size(), 3u);
}

}  // namespace
}  // namespace zn
