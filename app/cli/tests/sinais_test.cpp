// Ctrl-C, SIGTERM or a hang-up while zn-usage waits on a provider's tool:
// the tool lives in a session of its own and does not get the signal, so
// zn-usage stops it before it ends as the signal would have ended it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../../../core/usage/tests/apoio/processos.hpp"

namespace zn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using teste::esperar;
using teste::terminado;

TEST(ZnUsageSinais, StopsTheToolsThenEndsByTheSignal) {
  for (const int sinal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sinal));
    teste::PastaTemporaria pasta;
    // A tool that ignores the hang-up of its terminal and never draws, so
    // zn-usage waits on it.
    const fs::path marca = pasta / "ferramenta.pid";
    teste::escrever_arquivo(pasta / ".local/bin/claude", "#!/bin/sh\ntrap '' HUP INT TERM\necho $$ > '" +
                                                             marca.string() + "'\nexec sleep 600\n");
    ASSERT_EQ(::chmod((pasta / ".local/bin/claude").c_str(), 0755), 0);

    std::vector<std::string> env{"HOME=" + pasta.caminho().string(), "PATH=/usr/bin:/bin", "LANG=C.UTF-8"};
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int nulo = ::open("/dev/null", O_WRONLY);
      ::dup2(nulo, 1);
      ::dup2(nulo, 2);
      std::vector<char*> envp;
      for (auto& e : env)
        envp.push_back(e.data());
      envp.push_back(nullptr);
      char* argv[] = {const_cast<char*>(ZN_USAGE_BIN), const_cast<char*>("status"),
                      const_cast<char*>("--providers"), const_cast<char*>("claude"), nullptr};
      ::execve(ZN_USAGE_BIN, argv, envp.data());
      ::_exit(127);
    }
    ASSERT_GT(pid, 0);
    const bool iniciou = esperar([&] { return !teste::ler_arquivo(marca).empty(); }, 20s);
    if (!iniciou) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      FAIL() << "the tool never started";
    }
    const pid_t ferramenta = std::stoi(teste::ler_arquivo(marca));

    ASSERT_EQ(::kill(pid, sinal), 0);
    int status = 0;
    if (!esperar([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 10s)) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      ADD_FAILURE() << "zn-usage still ran";
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sinal) << "status " << status;
    if (!esperar([&] { return terminado(ferramenta); }, 5s)) {
      ::kill(ferramenta, SIGKILL);
      ADD_FAILURE() << "the tool " << ferramenta << " still ran";
    }
  }
}

}  // namespace
}  // namespace zn
