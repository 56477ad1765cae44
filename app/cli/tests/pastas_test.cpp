// Logs where the tools' own variables put them (CODEX_HOME, CLAUDE_CONFIG_DIR
// with two folders, XDG_DATA_HOME), read by the real zn-usage binary.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "rodar.hpp"
#include "zn/texto.hpp"
#include "zn/usage/medidor.hpp"

namespace zn {
namespace {

namespace fs = std::filesystem;

using teste::Saida;

// Builds one assistant line with 7 input tokens; the test expects its row to be stored under the
// key "claude:" followed by the id.
std::string claude(const std::string& id) {
  return R"({"type":"assistant","message":{"id":")" + id +
         R"(","usage":{"input_tokens":7}}})"
         "\n";
}

// Runs SQL statements on a SQLite file, which sqlite3_open creates if it is absent; a failed open
// only ends this helper, through ASSERT_EQ.
void sql(const fs::path& banco, const std::string& comando) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(banco.c_str(), &db), SQLITE_OK);
  char* erro = nullptr;
  EXPECT_EQ(sqlite3_exec(db, comando.c_str(), nullptr, nullptr, &erro), SQLITE_OK) << erro;
  sqlite3_free(erro);
  sqlite3_close(db);
}

class PastasDasFerramentas : public ::testing::Test {
 protected:
  teste::PastaTemporaria pasta;
  // CLAUDE_CONFIG_DIR names two folders joined by a comma, and the tests expect both c1 and c2 to
  // be read.
  std::vector<std::string> env{"HOME=" + pasta.caminho().string(),
                               "PATH=/nonexistent",
                               "LANG=en_US.UTF-8",
                               "CODEX_HOME=" + (pasta / "codex-casa").string(),
                               "CLAUDE_CONFIG_DIR=" + (pasta / "c1").string() + "," + (pasta / "c2").string(),
                               "XDG_DATA_HOME=" + (pasta / "dados").string()};
  std::int64_t agora = agora_do_sistema();
  // The Codex log under CODEX_HOME; its stored key is its path text followed by ":1".
  fs::path log_codex = pasta / "codex-casa/sessions/2026/12/rollout-x.jsonl";
  // The database zn-usage uses by default, under XDG_DATA_HOME.
  fs::path banco = pasta / "dados/com.varnel.app/varnel.db";

  // Writes one source of each kind under the folders the variables name: a Codex log with a
  // rate-limit line (12 % and 40 %) and a token_count line, one Claude log in each config folder,
  // and an opencode database with one assistant message m1.
  void SetUp() override {
    teste::escrever_arquivo(
        log_codex,
        teste::linha_codex(12, agora + 3600, 40, agora + 86400) +
            R"({"type":"event_msg","payload":{"type":"token_count","info":{"last_token_usage":{}}}})"
            "\n");
    teste::escrever_arquivo(pasta / "c1/projects/p/a.jsonl", claude("a"));
    teste::escrever_arquivo(pasta / "c2/projects/q/b.jsonl", claude("b"));
    const fs::path opencode = pasta / "dados/opencode/opencode.db";
    fs::create_directories(opencode.parent_path());
    sql(opencode,
        "CREATE TABLE message (id TEXT, session_id TEXT, data TEXT); CREATE TABLE session (id TEXT, "
        "directory TEXT); INSERT INTO message VALUES ('m1', 's', "
        "'{\"role\":\"assistant\",\"time\":{\"created\":1000}}')");
    // Where the logs would be without the variables: not read.
    teste::escrever_arquivo(pasta / ".claude/projects/p/padrao.jsonl", claude("padrao"));
    // Its 99 % reading must not show up in the status output.
    teste::escrever_arquivo(pasta / ".codex/sessions/rollout-padrao.jsonl",
                            teste::linha_codex(99, agora + 3600, 99, agora + 86400));
  }

  Saida rodar(std::vector<std::string> args) {
    return teste::rodar_zn_usage(pasta.caminho(), env, std::move(args));
  }

  // Reads the stored keys from uso_token in the default database, sorted so the result can be
  // compared with esperadas, which lists them in that order.
  std::vector<std::string> chaves_guardadas() {
    std::vector<std::string> r;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(banco.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT chave FROM uso_token ORDER BY chave", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
      r.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return r;
  }

  // One key per source; nothing from the "padrao" files under HOME's default folders, which the
  // variables replace.
  std::vector<std::string> esperadas() const {
    return {caminho_texto(log_codex) + ":1", "claude:a", "claude:b", "opencode:m1"};
  }
};

// Status is asked only for codex, yet the database ends up holding the Claude and opencode keys
// too.
TEST_F(PastasDasFerramentas, StatusReadsCodexAndIngestsEveryFolderNamed) {
  const Saida s = rodar({"status", "--json", "--providers", "codex"});
  ASSERT_EQ(s.codigo, 0) << s.err;
  EXPECT_EQ(s.err, "");
  const auto doc = nlohmann::json::parse(s.out);
  ASSERT_EQ(doc["leituras"].size(), 1u);
  const auto& janelas = doc["leituras"][0]["janelas"];
  ASSERT_EQ(janelas.size(), 2u) << s.out;
  // 12 comes from the log under CODEX_HOME, not the 99 of the log under HOME.
  EXPECT_EQ(janelas[0]["usado_pct"], 12.0) << "the rate limits of the log under CODEX_HOME";
  EXPECT_EQ(chaves_guardadas(), esperadas());
}

TEST_F(PastasDasFerramentas, IngestReadsEveryFolderNamed) {
  const Saida s = rodar({"ingest"});
  ASSERT_EQ(s.codigo, 0) << s.err;
  EXPECT_EQ(s.err, "");
  // Four rows from four files: the Codex log, the two Claude logs and the opencode database.
  EXPECT_EQ(s.out, "new rows: 4, files: 4\n");
  EXPECT_EQ(chaves_guardadas(), esperadas());
}

}  // namespace
}  // namespace zn
