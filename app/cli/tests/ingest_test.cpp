// zn-usage ingest, run as a real process in a temporary home.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rodar.hpp"

namespace zn {
namespace {

namespace fs = std::filesystem;

using teste::Saida;

// Each test gets its own temporary folder as HOME, and PATH names a folder that doesn't exist, so
// the binary can find no other program through it.
class Ingest : public ::testing::Test {
 protected:
  teste::PastaTemporaria pasta;
  std::vector<std::string> env{"HOME=" + pasta.caminho().string(), "PATH=/nonexistent", "LANG=en_US.UTF-8"};

  // Runs zn-usage; with `terminal`, standard error is a pseudo-terminal.
  Saida rodar(std::vector<std::string> args, bool terminal = false) {
    return teste::rodar_zn_usage(pasta.caminho(), env, std::move(args), terminal);
  }

  // Writes one Claude log with two messages (ids a and b) and one Codex rollout with one
  // token_count line; the tests expect three new rows from these two files.
  void logs() {
    teste::escrever_arquivo(pasta / ".claude/projects/p/s.jsonl",
                            R"({"message":{"id":"a","usage":{"input_tokens":1}}})"
                            "\n"
                            R"({"message":{"id":"b","usage":{"input_tokens":1}}})"
                            "\n");
    teste::escrever_arquivo(
        pasta / ".codex/sessions/2025/rollout-1.jsonl",
        R"({"type":"event_msg","payload":{"type":"token_count","info":{"last_token_usage":{}}}})"
        "\n");
  }
};

TEST_F(Ingest, PrintsTheSummaryAndNoProgressWithoutATerminal) {
  logs();
  const std::string db = (pasta / "varnel.db").string();
  const Saida s = rodar({"ingest", "--db", db});
  EXPECT_EQ(s.codigo, 0) << s.err;
  EXPECT_EQ(s.out, "new rows: 3, files: 2\n");
  EXPECT_EQ(s.err, "");
  // A second run over the same database finds the same two files but stores no new rows, so rows
  // already kept are not added again.
  EXPECT_EQ(rodar({"ingest", "--db", db}).out, "new rows: 0, files: 2\n");
}

TEST_F(Ingest, ShowsProgressOnATerminal) {
  logs();
  const Saida s = rodar({"ingest", "--db", (pasta / "varnel.db").string()}, true);
  EXPECT_EQ(s.codigo, 0);
  EXPECT_NE(s.err.find("files 2/2, 0.0/0.0 MB"), std::string::npos) << s.err;
  // The progress line ends with a carriage return and the erase-to-end-of-line escape, which are
  // the last four bytes of standard error.
  EXPECT_EQ(s.err.substr(s.err.size() - 4), "\r\033[K") << "the line is cleared at the end";
  EXPECT_EQ(s.out, "new rows: 3, files: 2\n");
}

TEST_F(Ingest, FileErrorsAreListedButTheRunSucceeds) {
  logs();
  // A dangling symbolic link with a .jsonl name: it is counted as a third file and its open error
  // goes to standard error, while the exit code stays 0.
  fs::create_symlink(pasta / "nada", pasta / ".claude/projects/p/quebrado.jsonl");
  const Saida s = rodar({"ingest", "--db", (pasta / "varnel.db").string()});
  EXPECT_EQ(s.codigo, 0);
  EXPECT_EQ(s.out, "new rows: 3, files: 3\n");
  EXPECT_EQ(s.err, "zn-usage: " + (pasta / ".claude/projects/p/quebrado.jsonl").string() +
                       ": No such file or directory\n");
}

TEST_F(Ingest, AnUnopenableDatabaseFails) {
  // A regular file where the database's folder should be, so opening fails; the run exits 1 yet
  // still prints the summary with zeros.
  teste::escrever_arquivo(pasta / "arquivo", "not a folder");
  const std::string db = (pasta / "arquivo/varnel.db").string();
  const Saida s = rodar({"ingest", "--db", db});
  EXPECT_EQ(s.codigo, 1);
  EXPECT_EQ(s.out, "new rows: 0, files: 0\n");
  EXPECT_EQ(s.err.rfind("zn-usage: couldn’t open " + db + ": ", 0), 0u) << s.err;
}

}  // namespace
}  // namespace zn
