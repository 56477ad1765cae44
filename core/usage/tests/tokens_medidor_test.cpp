// Token ingestion as the meter runs it on every refresh.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "apoio/ambiente.hpp"
#include "zn/store.hpp"
#include "zn/texto.hpp"
#include "zn/usage/medidor.hpp"

namespace zn {
namespace {

TEST(IngestaoNoMedidor, EachRefreshIngestsTheLogsAndReportsFailuresOnStandardError) {
  teste::PastaTemporaria pasta;
  // Pointing HOME into the temporary folder makes the meter find only the logs this test writes
  // under .claude/projects.
  teste::VariavelTemporaria home("HOME", pasta.caminho().string());
  teste::VariavelTemporaria path("PATH", (pasta / "bin").string());
  teste::escrever_arquivo(pasta / ".claude/projects/p/s.jsonl",
                          R"({"message":{"id":"a","usage":{"input_tokens":3}}})"
                          "\n");
  // A symlink to a missing file, named like a log: reading it fails with ENOENT, which gives the
  // single stderr line below, while s.jsonl beside it is still ingested.
  std::filesystem::create_symlink(pasta / "nada", pasta / ".claude/projects/p/quebrado.jsonl");
  const std::string db = (pasta / "dados/varnel.db").string();

  // The store path and the probe path both sit inside the temporary folder, so each run starts
  // with an empty database.
  const auto m = Medidor::novo(db, (pasta / "sonda").string(), Prefs{});
  ::testing::internal::CaptureStderr();
  m->atualizar();
  const std::string erros = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(erros,
            "zn-usage: ingestão de tokens: " + caminho_texto(pasta / ".claude/projects/p/quebrado.jsonl") +
                ": No such file or directory\n");
  auto banco = Store::open(db);
  ASSERT_TRUE(banco.ok());
  const auto linhas = banco->tokens_entre(0, 0);
  ASSERT_TRUE(linhas.ok());
  ASSERT_EQ(linhas->size(), 1u);
  // The key is the source name joined to the message id from the log line.
  EXPECT_EQ((*linhas)[0].chave, "claude:a");
  EXPECT_EQ((*linhas)[0].entrada, 3);
}

// OpenCode's database locked by another connection for a whole refresh, so
// for longer than the reader's 2-second busy timeout however long the lock
// lasts: one error line, the refresh and the other sources go on, the stored
// rows stay, and the first refresh after the lock catches up.
TEST(IngestaoNoMedidor, AnOpenCodeDatabaseLockedDuringARefresh) {
  teste::PastaTemporaria pasta;
  teste::VariavelTemporaria home("HOME", pasta.caminho().string());
  teste::VariavelTemporaria path("PATH", (pasta / "bin").string());
  const std::filesystem::path log = pasta / ".claude/projects/p/s.jsonl";
  const std::filesystem::path opencode = pasta / ".local/share/opencode/opencode.db";
  std::filesystem::create_directories(opencode.parent_path());
  sqlite3* oc = nullptr;
  // The test keeps its own connection to the OpenCode database, so it can create the tables and
  // later lock them against the meter.
  ASSERT_EQ(sqlite3_open(opencode.c_str(), &oc), SQLITE_OK);
  const auto sql = [&](const std::string& comando) {
    EXPECT_EQ(sqlite3_exec(oc, comando.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(oc);
  };
  const auto mensagem = [&](const std::string& id, int criado) {
    sql("INSERT INTO message VALUES ('" + id + R"(', 's', '{"role":"assistant","time":{"created":)" +
        std::to_string(criado) + R"(},"tokens":{"input":5}}'))");
  };
  sql("CREATE TABLE message (id TEXT, session_id TEXT, data TEXT); CREATE TABLE session (id TEXT, directory "
      "TEXT)");
  mensagem("m1", 1000);
  teste::escrever_arquivo(log, R"({"message":{"id":"a","usage":{"input_tokens":3}}})"
                               "\n");

  const std::string db = (pasta / "dados/varnel.db").string();
  Prefs prefs;
  // Only the codex provider is enabled, yet the Claude and OpenCode token sources are still
  // ingested, as the keys below show.
  prefs.provedores = {Provedor::codex};
  const auto m = Medidor::novo(db, (pasta / "sonda").string(), prefs);
  // Reopens the store on each call and sorts the keys, so the checks do not depend on the order in
  // which sources were ingested.
  const auto chaves = [&] {
    auto banco = Store::open(db);
    EXPECT_TRUE(banco.ok());
    std::vector<std::string> r;
    if (!banco.ok()) return r;
    const auto linhas = banco->tokens_entre(0, 1'000'000);
    EXPECT_TRUE(linhas.ok());
    if (!linhas.ok()) return r;
    for (const TokenLinha& t : *linhas)
      r.push_back(t.chave);
    std::sort(r.begin(), r.end());
    return r;
  };
  ::testing::internal::CaptureStderr();
  m->atualizar();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(chaves(), (std::vector<std::string>{"claude:a", "opencode:m1"}));

  mensagem("m2", 2000);
  teste::escrever_arquivo(log, R"({"message":{"id":"a","usage":{"input_tokens":3}}})"
                               "\n"
                               R"({"message":{"id":"b","usage":{"input_tokens":4}}})"
                               "\n");
  // The exclusive transaction stays open for the whole refresh and is rolled back only after
  // stderr is captured.
  sql("BEGIN EXCLUSIVE");
  ::testing::internal::CaptureStderr();
  const auto lidas = m->atualizar();
  const std::string erros = ::testing::internal::GetCapturedStderr();
  sql("ROLLBACK");
  // The refresh still returns one reading, for the single enabled provider, even though the
  // OpenCode ingestion failed.
  ASSERT_EQ(lidas.size(), 1u);
  EXPECT_EQ(lidas[0].provedor, Provedor::codex);
  EXPECT_EQ(erros, "zn-usage: ingestão de tokens: " + caminho_texto(opencode) + ": database is locked\n");
  // claude:b arrived despite the lock and opencode:m1 was kept, while m2 is still missing.
  EXPECT_EQ(chaves(), (std::vector<std::string>{"claude:a", "claude:b", "opencode:m1"}));

  ::testing::internal::CaptureStderr();
  m->atualizar();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  // Once the lock is released, the next refresh picks up m2 without reporting an error.
  EXPECT_EQ(chaves(), (std::vector<std::string>{"claude:a", "claude:b", "opencode:m1", "opencode:m2"}));
  sqlite3_close(oc);
}

}  // namespace
}  // namespace zn
