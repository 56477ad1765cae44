// Runs the real varnel-medidor binary in a temporary home.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "../../../core/usage/tests/apoio/ambiente.hpp"
#include "processo.hpp"
#include "zn/store.hpp"
#include "zn/usage/medidor.hpp"

namespace zn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using VarnelMedidorTest = teste::MedidorEmProcesso;

// Something accepts connections on the local socket at `caminho` (a socket
// file left by a process that died refuses them).
bool escutando(const fs::path& caminho) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un endereco{};
  endereco.sun_family = AF_UNIX;
  std::snprintf(endereco.sun_path, sizeof endereco.sun_path, "%s", caminho.c_str());
  const bool ligou = ::connect(fd, reinterpret_cast<const sockaddr*>(&endereco), sizeof endereco) == 0;
  ::close(fd);
  return ligou;
}
using teste::esperar;
using teste::terminado;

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

// A private session bus (no service can be activated on it) and, on it, the
// stand-in notification service that records every post and answers none:
// each post then waits for libnotify's 25 s time-out.
class ServicoMudo {
 public:
  explicit ServicoMudo(const fs::path& pasta) : registro_(pasta / "notificacoes.jsonl") {
    int canal[2];
    if (::pipe(canal) != 0) return;
    barramento_ = ::fork();
    if (barramento_ == 0) {
      ::dup2(canal[1], 1);
      const int nulo = ::open("/dev/null", O_WRONLY);
      ::dup2(nulo, 2);  // its warnings about limits it may not raise
      ::execl("/usr/bin/dbus-daemon", "dbus-daemon", "--config-file=" ZN_BARRAMENTO, "--nofork",
              "--print-address", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(canal[1]);
    char c;
    while (::read(canal[0], &c, 1) == 1 && c != '\n')
      endereco_ += c;
    ::close(canal[0]);
    if (endereco_.empty()) return;

    const fs::path pronto = pasta / "servidor-pronto";
    servidor_ = ::fork();
    if (servidor_ == 0) {
      ::setenv("DBUS_SESSION_BUS_ADDRESS", endereco_.c_str(), 1);
      ::execl("/usr/bin/python3", "python3", ZN_SERVIDOR_FALSO, registro_.c_str(), pronto.c_str(), "--mudo",
              "--limite", "120", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    pronto_ = esperar([&] { return fs::exists(pronto); }, 30s);
  }
  ~ServicoMudo() {
    for (const pid_t p : {servidor_, barramento_}) {
      if (p <= 0) continue;
      ::kill(p, SIGTERM);
      ::waitpid(p, nullptr, 0);
    }
  }
  ServicoMudo(const ServicoMudo&) = delete;
  ServicoMudo& operator=(const ServicoMudo&) = delete;

  bool pronto() const { return pronto_; }
  std::string variavel() const { return "DBUS_SESSION_BUS_ADDRESS=" + endereco_; }
  // Posts received so far, each one left unanswered.
  std::size_t recebidas() const {
    const std::string r = teste::ler_arquivo(registro_);
    return static_cast<std::size_t>(std::count(r.begin(), r.end(), '\n'));
  }

 private:
  fs::path registro_;
  std::string endereco_;
  pid_t barramento_ = -1;
  pid_t servidor_ = -1;
  bool pronto_ = false;
};

TEST_F(VarnelMedidorTest, SigtermEndsAtOnceWithAlertsQueuedForAServiceThatNeverAnswers) {
  ServicoMudo servico(pasta.caminho());
  ASSERT_TRUE(servico.pronto());
  // A Codex log over every threshold: several alerts, the first of which
  // hangs in the service while the others wait in the queue.
  const std::int64_t agora = agora_do_sistema();
  teste::escrever_arquivo(pasta / ".codex/sessions/2026/12/rollout-x.jsonl",
                          teste::linha_codex(97, agora + 3600, 96, agora + 3 * 86400));
  ajustes(R"({"provedores": ["codex"]})");

  iniciar({servico.variavel()});
  ASSERT_TRUE(esperar([&] { return servico.recebidas() >= 1; }, 30s)) << teste::ler_arquivo(erros);
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(servico.recebidas(), 1u);

  EXPECT_EQ(terminar(), 0) << "did not end within ten seconds";
  const std::string err = teste::ler_arquivo(erros);
  EXPECT_NE(err.find("VarnelMedidor: SIGTERM: sondas encerradas\n"), std::string::npos) << err;
  EXPECT_NE(err.find(" na fila descartado"), std::string::npos) << err;
  // The alerts were recorded as sent: none is posted again at the next start.
  auto s = Store::open((dados / "com.varnel.app/varnel.db").string());
  ASSERT_TRUE(s.ok());
  const auto avisos = s->uso_avisos();
  ASSERT_TRUE(avisos.ok());
  EXPECT_GE(avisos->size(), 2u);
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
  ASSERT_FALSE(escutando(socket));
  const fs::path erros3 = pasta / "stderr3";
  pid = lancar(erros3);
  const bool novo = esperar([&] { return escutando(socket); }, 10s);
  ASSERT_TRUE(novo) << "the socket left behind was not replaced: " << teste::ler_arquivo(erros3);
  const fs::path erros4 = pasta / "stderr4";
  EXPECT_EQ(status_de(lancar(erros4)), 0) << teste::ler_arquivo(erros4);
  EXPECT_TRUE(esperar([&] { return teste::ler_arquivo(erros3).find(pedido) != std::string::npos; }, 5s))
      << teste::ler_arquivo(erros3);
  EXPECT_EQ(teste::ler_arquivo(erros3).find("já está aberto"), std::string::npos);
  EXPECT_EQ(terminar(), 0);
}

TEST_F(VarnelMedidorTest, LogsALineWhenTheUserTimerIsEnabled) {
  ajustes(R"({"provedores": ["codex"]})");
  const fs::path link = pasta / "config/systemd/user/timers.target.wants/zn-usage-notify.timer";
  fs::create_directories(link.parent_path());
  fs::create_symlink("/usr/lib/systemd/user/zn-usage-notify.timer", link);
  iniciar();
  const std::string linha =
      "VarnelMedidor: o temporizador zn-usage-notify.timer está ativado e faz o mesmo que o medidor; "
      "desative-o com systemctl --user disable --now zn-usage-notify.timer\n";
  EXPECT_TRUE(esperar([&] { return teste::ler_arquivo(erros).find(linha) != std::string::npos; }, 10s))
      << teste::ler_arquivo(erros);
  EXPECT_EQ(terminar(), 0);
}

}  // namespace
}  // namespace zn
