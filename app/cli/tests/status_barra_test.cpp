// zn-usage for status bars, timers and people: --format, --due, --help,
// --version, exit statuses and NO_COLOR, on the real binary in a temporary home.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "rodar.hpp"
#include "zn/store.hpp"
#include "zn/usage/medidor.hpp"

namespace zn {
namespace {

using teste::Saida;

class StatusBarra : public ::testing::Test {
 protected:
  teste::PastaTemporaria pasta;
  std::vector<std::string> env{"HOME=" + pasta.caminho().string(), "PATH=" + (pasta / "bin").string(),
                               "LANG=en_US.UTF-8"};
  std::int64_t agora = agora_do_sistema();
  std::filesystem::path db = pasta / ".local/share/com.varnel.app/varnel.db";

  Saida rodar(std::vector<std::string> args) {
    return teste::rodar_zn_usage(pasta.caminho(), env, std::move(args));
  }

  // A stored Codex weekly window at `pct`, read a minute ago.
  void armazenar(double pct) {
    auto s = Store::open(db.string());
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(s->uso_gravar({{"codex", "semanal", "7 dias", pct, agora + 86400, 10080, agora - 60}}).ok());
  }

  // Codex's log says 40 % for the week.
  void log_codex() {
    teste::escrever_arquivo(pasta / ".codex/sessions/2026/12/rollout-x.jsonl",
                            teste::linha_codex(12, agora + 3600, 40, agora + 86400));
  }
};

TEST_F(StatusBarra, FormatsReadWhatIsStoredUnlessAskedToRefresh) {
  armazenar(85);
  log_codex();
  const Saida guardado = rodar({"status", "--format", "plain", "--providers", "codex"});
  EXPECT_EQ(guardado.codigo, 0) << guardado.err;
  EXPECT_EQ(guardado.out, "85% Codex \u00b7 7 days\n");

  const Saida lido = rodar({"status", "--format", "plain", "--refresh", "--providers", "codex"});
  EXPECT_EQ(lido.codigo, 0) << lido.err;
  EXPECT_EQ(lido.out, "40% Codex \u00b7 7 days\n");

  const Saida w = rodar({"status", "--format", "waybar", "--providers", "codex"});
  const auto doc = nlohmann::json::parse(w.out);
  EXPECT_EQ(doc["percentage"], 40);
  EXPECT_NE(doc["tooltip"].get<std::string>().find("Session (5 h): 12%"), std::string::npos) << doc;
}

TEST_F(StatusBarra, ExitStatusOneWhenNothingCouldBeRead) {
  const Saida vazio = rodar({"status", "--format", "plain"});
  EXPECT_EQ(vazio.codigo, 1);
  EXPECT_EQ(vazio.out, "\u2014\n");
  EXPECT_EQ(rodar({"status", "--cached", "--json"}).codigo, 1);
  // A stored window is something to show, even when no provider is read.
  armazenar(10);
  EXPECT_EQ(rodar({"status", "--cached", "--providers", "codex"}).codigo, 0);
}

TEST_F(StatusBarra, DueRunsOncePerSavedInterval) {
  log_codex();
  env.push_back("XDG_CONFIG_HOME=" + (pasta / "config").string());
  teste::escrever_arquivo(pasta / "config/com.varnel.medidor.json", R"({"intervaloMin": 2})");
  const auto marca = pasta / ".local/share/com.varnel.medidor/zn-usage-due";
  const std::vector<std::string> args{"status", "--due", "--format", "plain", "--providers", "codex"};

  const Saida primeira = rodar(args);
  EXPECT_EQ(primeira.codigo, 0) << primeira.err;
  EXPECT_EQ(primeira.out, "40% Codex \u00b7 7 days\n") << "a due run refreshes";
  const Saida cedo = rodar(args);
  EXPECT_EQ(cedo.codigo, 0);
  EXPECT_EQ(cedo.out, "") << "too early: nothing read, nothing printed";

  // Two minutes, less the margin a once-a-minute timer needs.
  teste::escrever_arquivo(marca, std::to_string(agora - 60) + "\n");
  EXPECT_EQ(rodar(args).out, "");
  teste::escrever_arquivo(marca, std::to_string(agora - 95) + "\n");
  EXPECT_EQ(rodar(args).out, "40% Codex \u00b7 7 days\n");
  // A mark from the future (a clock set back) or an unreadable one holds nothing off.
  for (const std::string& conteudo : {std::to_string(agora + 3600), std::string("lixo")}) {
    teste::escrever_arquivo(marca, conteudo);
    EXPECT_EQ(rodar(args).out, "40% Codex \u00b7 7 days\n") << conteudo;
  }
}

TEST_F(StatusBarra, BadCombinationsAreUsageErrors) {
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"status", "--format"},
                                             {"status", "--format", "lemonbar"},
                                             {"status", "--format", "plain", "--json"},
                                             {"status", "--refresh"},
                                             {"status", "--cached", "--due"},
                                             {"status", "--cached", "--format", "tmux", "--refresh"},
                                             {"ingest", "--format", "plain"}}) {
    const Saida s = rodar(args);
    EXPECT_EQ(s.codigo, 2) << args.back();
    EXPECT_EQ(std::count(s.err.begin(), s.err.end(), '\n'), 1) << s.err;
  }
}

TEST_F(StatusBarra, HelpForEachCommandAndVersionWithTheDatabase) {
  const Saida geral = rodar({"--help"});
  EXPECT_EQ(geral.codigo, 0);
  EXPECT_NE(geral.out.find("  status "), std::string::npos);
  EXPECT_NE(geral.out.find("  ingest "), std::string::npos);
  for (const auto& [args, inicio] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"status", "--help"}, "usage: zn-usage status"},
           {{"-h", "status", "--format", "nonsense"}, "usage: zn-usage status"},
           {{"ingest", "-h"}, "usage: zn-usage ingest"}}) {
    const Saida s = rodar(args);
    EXPECT_EQ(s.codigo, 0);
    EXPECT_EQ(s.out.rfind(inicio, 0), 0u) << s.out;
  }
  EXPECT_NE(rodar({"status", "--help"}).out.find("--format FORMAT"), std::string::npos);

  EXPECT_EQ(rodar({"--version"}).out, "zn-usage " ZN_VERSAO "\ndatabase: " + db.string() + "\n");
  EXPECT_EQ(rodar({"--version", "--db", "/tmp/outro.db"}).out,
            "zn-usage " ZN_VERSAO "\ndatabase: /tmp/outro.db\n");
}

// The human report on a terminal: colours unless NO_COLOR is set to
// something.
TEST_F(StatusBarra, NoColorTurnsTheReportsColoursOff) {
  armazenar(10);
  const auto no_terminal = [&](std::vector<std::string> e) {
    int mestre = -1;
    const pid_t pid = ::forkpty(&mestre, nullptr, nullptr, nullptr);
    if (pid == 0) {
      std::vector<std::string> args{ZN_USAGE_BIN, "status", "--cached", "--providers", "codex"};
      std::vector<char*> argv, envp;
      for (auto& a : args)
        argv.push_back(a.data());
      for (auto& v : e)
        envp.push_back(v.data());
      argv.push_back(nullptr);
      envp.push_back(nullptr);
      ::execve(ZN_USAGE_BIN, argv.data(), envp.data());
      ::_exit(127);
    }
    std::string saida;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(mestre, buf, sizeof buf)) > 0)
      saida.append(buf, static_cast<std::size_t>(n));
    ::close(mestre);
    ::waitpid(pid, nullptr, 0);
    return saida;
  };
  EXPECT_NE(no_terminal(env).find("\x1b["), std::string::npos);
  auto com_vazio = env;
  com_vazio.push_back("NO_COLOR=");
  EXPECT_NE(no_terminal(com_vazio).find("\x1b["), std::string::npos) << "an empty NO_COLOR does not count";
  auto sem_cor = env;
  sem_cor.push_back("NO_COLOR=1");
  const std::string s = no_terminal(sem_cor);
  EXPECT_NE(s.find("Codex"), std::string::npos) << s;
  EXPECT_EQ(s.find("\x1b["), std::string::npos) << s;
}

}  // namespace
}  // namespace zn
