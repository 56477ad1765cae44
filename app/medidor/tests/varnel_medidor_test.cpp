// Runs the real varnel-medidor binary in a temporary home.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include "../../../core/usage/tests/apoio/ambiente.hpp"
#include "zn/store.hpp"
#include "zn/usage/medidor.hpp"

namespace zn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Polls `pronto` every 20 ms for at most `limite`.
template <class F>
bool esperar(F pronto, std::chrono::milliseconds limite) {
  const auto fim = std::chrono::steady_clock::now() + limite;
  while (!pronto()) {
    if (std::chrono::steady_clock::now() > fim) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// A process that no longer runs: gone, or a zombie nobody has reaped yet.
bool terminado(pid_t pid) {
  if (::kill(pid, 0) != 0) return errno == ESRCH;
  const std::string stat = teste::ler_arquivo("/proc/" + std::to_string(pid) + "/stat");
  const auto fecha = stat.rfind(')');
  return fecha != std::string::npos && fecha + 2 < stat.size() && stat[fecha + 2] == 'Z';
}

class VarnelMedidorTest : public ::testing::Test {
 protected:
  teste::PastaTemporaria pasta;
  fs::path dados = pasta / "dados";
  fs::path erros = pasta / "stderr";
  pid_t pid = -1;

  ~VarnelMedidorTest() override {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }

  void iniciar() {
    pid = lancar(erros);
    ASSERT_GT(pid, 0);
  }

  // Starts the meter with its standard error in `saida`; its runtime folder
  // is the test's own, so tests running at once never see each other.
  pid_t lancar(const fs::path& saida) {
    fs::create_directories(pasta / "run");
    fs::permissions(pasta / "run", fs::perms::owner_all);
    std::vector<std::string> env{"HOME=" + pasta.caminho().string(),
                                 "XDG_DATA_HOME=" + dados.string(),
                                 "XDG_CONFIG_HOME=" + (pasta / "config").string(),
                                 "XDG_RUNTIME_DIR=" + (pasta / "run").string(),
                                 "PATH=" + (pasta / "bin").string(),
                                 "LANG=C.UTF-8",
                                 "QT_QPA_PLATFORM=offscreen"};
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

TEST_F(VarnelMedidorTest, RefreshesAtOnceIntoTheChosenDatabaseAndEndsOnSigtermWithStatusZero) {
  // Only the former database exists, holding a reading older than the 30
  // days a refresh keeps: the first refresh prunes it.
  const fs::path antigo = dados / "com.zendrol.app/zendrol.db";
  const std::int64_t agora = agora_do_sistema();
  {
    fs::create_directories(antigo.parent_path());
    auto s = Store::open(antigo.string());
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(
        s->uso_gravar({{"codex", "semanal", "7 dias", 50, std::nullopt, 10080, agora - 40 * 86400}}).ok());
  }
  ajustes(R"({"provedores": ["codex"]})");

  iniciar();
  const bool podado = esperar(
      [&] {
        auto s = Store::open(antigo.string());
        return s.ok() && s->uso_ultimas().ok() && s->uso_ultimas()->empty();
      },
      20s);
  EXPECT_TRUE(podado) << teste::ler_arquivo(erros);
  EXPECT_FALSE(fs::exists(dados / "com.varnel.app/varnel.db"));
  EXPECT_TRUE(fs::is_directory(dados / "com.varnel.medidor/sonda"));

  EXPECT_EQ(terminar(), 0);
  const std::string err = teste::ler_arquivo(erros);
  EXPECT_NE(err.find("VarnelMedidor: SIGTERM: sondas encerradas\n"), std::string::npos) << err;
  EXPECT_NE(
      teste::ler_arquivo(pasta / "config/com.varnel.medidor.json").find("\"migradoDoNomeAntigo\": true"),
      std::string::npos);
}

TEST_F(VarnelMedidorTest, SigtermStopsAProbesTool) {
  // A stand-in Claude tool that says who it is and then waits.
  const fs::path marca = pasta / "claude.pid";
  teste::escrever_arquivo(pasta / "bin/claude",
                          "#!/bin/sh\necho $$ > '" + marca.string() + "'\nexec sleep 600\n");
  ASSERT_EQ(::chmod((pasta / "bin/claude").c_str(), 0755), 0);
  ajustes(R"({"provedores": ["claude"]})");

  iniciar();
  ASSERT_TRUE(esperar([&] { return !teste::ler_arquivo(marca).empty(); }, 10s))
      << "the probe never started the tool";
  const pid_t ferramenta = std::stoi(teste::ler_arquivo(marca));
  EXPECT_EQ(terminar(), 0);
  if (!esperar([&] { return terminado(ferramenta); }, 5s)) {
    ::kill(ferramenta, SIGKILL);
    ADD_FAILURE() << "the tool " << ferramenta << " still ran";
  }
}

TEST_F(VarnelMedidorTest, ASecondStartShowsTheRunningMetersPopupAndEnds) {
  ajustes(R"({"provedores": ["codex"]})");
  const std::string pedido = "VarnelMedidor: outro início do medidor pediu o popup\n";
  const fs::path socket = pasta / "run/com.varnel.medidor.sock";
  iniciar();
  ASSERT_TRUE(esperar([&] { return fs::exists(socket); }, 10s)) << teste::ler_arquivo(erros);

  const fs::path erros2 = pasta / "stderr2";
  EXPECT_EQ(status_de(lancar(erros2)), 0);
  EXPECT_NE(teste::ler_arquivo(erros2).find("o medidor já está aberto: popup mostrado"), std::string::npos)
      << teste::ler_arquivo(erros2);
  EXPECT_TRUE(esperar([&] { return teste::ler_arquivo(erros).find(pedido) != std::string::npos; }, 5s))
      << teste::ler_arquivo(erros);

  // A meter that was killed leaves its lock and socket behind: the next
  // start takes them over and is the one meter, which a later start reaches.
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  struct stat antes {};
  ASSERT_EQ(::stat(socket.c_str(), &antes), 0);
  const fs::path erros3 = pasta / "stderr3";
  pid = lancar(erros3);
  const bool novo = esperar(
      [&] {
        struct stat agora {};
        return ::stat(socket.c_str(), &agora) == 0 && agora.st_ino != antes.st_ino;
      },
      10s);
  ASSERT_TRUE(novo) << "the socket left behind was not replaced: " << teste::ler_arquivo(erros3);
  const fs::path erros4 = pasta / "stderr4";
  EXPECT_EQ(status_de(lancar(erros4)), 0) << teste::ler_arquivo(erros4);
  EXPECT_TRUE(esperar([&] { return teste::ler_arquivo(erros3).find(pedido) != std::string::npos; }, 5s))
      << teste::ler_arquivo(erros3);
  EXPECT_EQ(teste::ler_arquivo(erros3).find("já está aberto"), std::string::npos);
  EXPECT_EQ(terminar(), 0);
}

}  // namespace
}  // namespace zn
