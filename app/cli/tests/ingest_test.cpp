// zn-usage ingest, run as a real process in a temporary home.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../../../core/usage/tests/apoio/ambiente.hpp"

namespace zn {
namespace {

namespace fs = std::filesystem;

struct Saida {
  int codigo = -1;
  std::string out, err;
};

class Ingest : public ::testing::Test {
 protected:
  teste::PastaTemporaria pasta;
  std::vector<std::string> env{"HOME=" + pasta.caminho().string(), "PATH=/nonexistent", "LANG=en_US.UTF-8"};

  // Runs zn-usage; with `terminal`, standard error is a pseudo-terminal.
  Saida rodar(std::vector<std::string> args, bool terminal = false) {
    const auto out = pasta / "stdout";
    int mestre = -1, escravo = -1;
    if (terminal && ::openpty(&mestre, &escravo, nullptr, nullptr, nullptr) != 0) ADD_FAILURE() << "openpty";
    const pid_t pid = fork();
    if (pid == 0) {
      const int fo = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int fe =
          terminal ? escravo : open((pasta / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(fo, 1);
      dup2(fe, 2);
      args.insert(args.begin(), ZN_USAGE_BIN);
      std::vector<char*> argv, envp;
      for (auto& a : args)
        argv.push_back(a.data());
      for (auto& e : env)
        envp.push_back(e.data());
      argv.push_back(nullptr);
      envp.push_back(nullptr);
      execve(ZN_USAGE_BIN, argv.data(), envp.data());
      _exit(127);
    }
    std::string err;
    if (terminal) {
      ::close(escravo);
      char buf[4096];
      ssize_t n;
      while ((n = ::read(mestre, buf, sizeof buf)) > 0)  // EIO once the child is gone
        err.append(buf, static_cast<std::size_t>(n));
      ::close(mestre);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!terminal) err = teste::ler_arquivo(pasta / "stderr");
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, teste::ler_arquivo(out), err};
  }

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
  EXPECT_EQ(rodar({"ingest", "--db", db}).out, "new rows: 0, files: 2\n");
}

TEST_F(Ingest, ShowsProgressOnATerminal) {
  logs();
  const Saida s = rodar({"ingest", "--db", (pasta / "varnel.db").string()}, true);
  EXPECT_EQ(s.codigo, 0);
  EXPECT_NE(s.err.find("files 2/2, 0.0/0.0 MB"), std::string::npos) << s.err;
  EXPECT_EQ(s.err.substr(s.err.size() - 4), "\r\033[K") << "the line is cleared at the end";
  EXPECT_EQ(s.out, "new rows: 3, files: 2\n");
}

TEST_F(Ingest, FileErrorsAreListedButTheRunSucceeds) {
  logs();
  fs::create_symlink(pasta / "nada", pasta / ".claude/projects/p/quebrado.jsonl");
  const Saida s = rodar({"ingest", "--db", (pasta / "varnel.db").string()});
  EXPECT_EQ(s.codigo, 0);
  EXPECT_EQ(s.out, "new rows: 3, files: 3\n");
  EXPECT_EQ(s.err, "zn-usage: " + (pasta / ".claude/projects/p/quebrado.jsonl").string() +
                       ": No such file or directory\n");
}

TEST_F(Ingest, AnUnopenableDatabaseFails) {
  teste::escrever_arquivo(pasta / "arquivo", "not a folder");
  const std::string db = (pasta / "arquivo/varnel.db").string();
  const Saida s = rodar({"ingest", "--db", db});
  EXPECT_EQ(s.codigo, 1);
  EXPECT_EQ(s.out, "new rows: 0, files: 0\n");
  EXPECT_EQ(s.err.rfind("zn-usage: couldn’t open " + db + ": ", 0), 0u) << s.err;
}

}  // namespace
}  // namespace zn
