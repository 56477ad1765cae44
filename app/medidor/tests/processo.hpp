// Runs the real varnel-medidor binary in a temporary home: the fixture of
// the tests that start the program itself.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "../../../core/usage/tests/apoio/processos.hpp"

namespace zn::teste {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class MedidorEmProcesso : public ::testing::Test {
 protected:
  teste::PastaTemporaria pasta;
  fs::path dados = pasta / "dados";
  fs::path erros = pasta / "stderr";
  pid_t pid = -1;

  ~MedidorEmProcesso() override {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }

  // `mais`: more variables of the environment.
  void iniciar(const std::vector<std::string>& mais = {}) {
    pid = lancar(erros, mais);
    ASSERT_GT(pid, 0);
  }

  // Starts the meter with its standard error in `saida`; its runtime folder
  // is the test's own, so tests running at once never see each other.
  pid_t lancar(const fs::path& saida, const std::vector<std::string>& mais = {}) {
    fs::create_directories(pasta / "run");
    fs::permissions(pasta / "run", fs::perms::owner_all);
    std::vector<std::string> env{"HOME=" + pasta.caminho().string(),
                                 "XDG_DATA_HOME=" + dados.string(),
                                 "XDG_CONFIG_HOME=" + (pasta / "config").string(),
                                 "XDG_RUNTIME_DIR=" + (pasta / "run").string(),
                                 "PATH=" + (pasta / "bin").string(),
                                 "LANG=C.UTF-8",
                                 "QT_QPA_PLATFORM=offscreen"};
    // Only a test's own private bus is passed on, never the desktop's.
    const char* barramento = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (std::getenv("ZN_BARRAMENTO_PRIVADO") && barramento)
      env.push_back(std::string("DBUS_SESSION_BUS_ADDRESS=") + barramento);
    env.insert(env.end(), mais.begin(), mais.end());
    const pid_t filho = ::fork();
    if (filho == 0) {
      const int fe = ::open(saida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(fe, 2);
      std::vector<char*> envp;
      for (auto& e : env)
        envp.push_back(e.data());
      envp.push_back(nullptr);
      char* argv[] = {const_cast<char*>(VARNEL_MEDIDOR_BIN), nullptr};
      ::execve(VARNEL_MEDIDOR_BIN, argv, envp.data());
      ::_exit(127);
    }
    return filho;
  }

  // The exit status of `filho` once it ends within ten seconds, else -1.
  static int status_de(pid_t filho) {
    int status = 0;
    if (!esperar([&] { return ::waitpid(filho, &status, WNOHANG) == filho; }, 10s)) {
      ::kill(filho, SIGKILL);
      ::waitpid(filho, nullptr, 0);
      return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Sends SIGTERM and returns the exit status, or -1 when it did not exit
  // normally within ten seconds.
  int terminar() {
    EXPECT_EQ(::kill(pid, SIGTERM), 0);
    int status = 0;
    const bool saiu = esperar([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 10s);
    if (!saiu) return -1;
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  void ajustes(const std::string& json) {
    teste::escrever_arquivo(pasta / "config/com.varnel.medidor.json", json);
  }
};

}  // namespace zn::teste
