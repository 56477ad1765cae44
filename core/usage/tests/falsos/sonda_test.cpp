// The probe against a stand-in tool on a real pseudo-terminal.
#include "zn/usage/sonda.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "../apoio/ambiente.hpp"
#include "ferramenta.hpp"

namespace zn {
namespace {

using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;

using teste::some;
using teste::vivo;

class SondaTest : public ::testing::Test {
 protected:
  teste::PastaTemporaria pasta;
  std::filesystem::path bin = pasta / "bin";
  std::filesystem::path sonda_dir = pasta / "sonda";
  std::filesystem::path log = pasta / "log";
  teste::VariavelTemporaria modo{"ZN_FALSO_MODO", "normal"};
  teste::VariavelTemporaria registro{"ZN_FALSO_LOG", log.string()};

  void SetUp() override {
    std::filesystem::create_directories(bin);
    std::filesystem::create_symlink(ZN_FERRAMENTA_FALSA, bin / "claude");
    std::filesystem::create_symlink(ZN_FERRAMENTA_FALSA, bin / "agy");
  }

  std::shared_ptr<Sonda> sonda(Provedor p = Provedor::claude, std::string programa = "") {
    if (programa.empty()) programa = (bin / (p == Provedor::claude ? "claude" : "agy")).string();
    return Sonda::nova_com_rotulo(p, plataforma::Comando{programa, {}, {}}, sonda_dir,
                                  p == Provedor::claude ? "claude" : "antigravity");
  }

  // Lines of the stand-in's log starting with `prefixo`.
  int contar(const std::string& prefixo) { return teste::linhas_do_registro(log, prefixo); }
  pid_t pid_gravado(const std::string& rotulo = "claude") {
    return std::stoi(teste::ler_arquivo(sonda_dir / (rotulo + ".pid")));
  }
};

TEST_F(SondaTest, ReadsTheUsageScreenAndReusesTheRunningTool) {
  auto s = sonda();
  const auto primeira = s->ler(20s);
  ASSERT_TRUE(std::holds_alternative<std::string>(primeira))
      << "state " << static_cast<int>(std::get<EstadoLeitura>(primeira).caso);
  const std::string& texto = std::get<std::string>(primeira);
  EXPECT_NE(texto.find("Current session\n"), std::string::npos) << texto;
  EXPECT_NE(texto.find("15% used"), std::string::npos);
  const pid_t pid = pid_gravado();
  EXPECT_TRUE(vivo(pid));

  // The second reading types into the same process and skips the start-up
  // quiet (2.5 s), waiting only for the quiet after the Escape.
  const auto inicio = Relogio::now();
  const auto segunda = s->ler(20s);
  EXPECT_LT(Relogio::now() - inicio, 2500ms);
  ASSERT_TRUE(std::holds_alternative<std::string>(segunda));
  EXPECT_NE(std::get<std::string>(segunda).find("15% used"), std::string::npos);
  EXPECT_EQ(contar("inicio"), 1);
  EXPECT_EQ(contar("comando /usage"), 2);

  s.reset();  // the last holder's release kills the tool
  EXPECT_TRUE(some(pid));
}

// Readings with no gap between them, against tools that are slow in ways
// the real ones are: one loses what is typed while it closes the previous
// screen after the Escape, one draws the usage screen 0.6 s after the Enter
// (having drawn a list of commands while the command was typed).
TEST_F(SondaTest, BackToBackReadingsOfSlowToolsAllSucceed) {
  for (const char* m : {"fecha_lento", "lenta"}) {
    SCOPED_TRACE(m);
    teste::VariavelTemporaria modo_lento("ZN_FALSO_MODO", m);
    std::filesystem::remove(log);
    const auto s = sonda();
    for (int i = 0; i < 2; ++i) {
      const auto r = s->ler(20s);
      ASSERT_TRUE(std::holds_alternative<std::string>(r)) << "reading " << i;
      EXPECT_NE(std::get<std::string>(r).find("15% used"), std::string::npos) << "reading " << i << ":\n"
                                                                              << std::get<std::string>(r);
    }
    EXPECT_EQ(contar("inicio"), 1);
    EXPECT_EQ(contar("comando /usage"), 2);
  }
}

TEST_F(SondaTest, FailureTable) {
  struct Caso {
    const char* modo;
    std::chrono::milliseconds limite;
    EstadoLeitura esperado;
    int comandos;  // Enter presses the tool saw
  };
  const Caso casos[] = {
      {"confiar_inicio", 10s, EstadoLeitura::pastaNaoConfiavel(), 0},
      {"confiar_depois", 10s, EstadoLeitura::pastaNaoConfiavel(), 0},  // caught before the Enter
      {"confiar_final", 10s, EstadoLeitura::pastaNaoConfiavel(), 1},
      {"mudo", 1500ms, EstadoLeitura::tempoEsgotado(), 0},       // no output after the start
      {"enxurrada", 3500ms, EstadoLeitura::tempoEsgotado(), 0},  // never quiet
      {"estranha", 4s, EstadoLeitura::tempoEsgotado(), 1},       // too little answer to the command
      {"sair", 10s, EstadoLeitura::tempoEsgotado(), 1},          // the tool ends during the wait
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.modo);
    teste::VariavelTemporaria m("ZN_FALSO_MODO", c.modo);
    std::filesystem::remove(log);
    const auto s = sonda();
    const auto r = s->ler(c.limite);
    ASSERT_TRUE(std::holds_alternative<EstadoLeitura>(r));
    EXPECT_EQ(std::get<EstadoLeitura>(r), c.esperado);
    EXPECT_EQ(contar("comando"), c.comandos);
    // Every failure after a start leaves no process behind.
    EXPECT_TRUE(some(pid_gravado()));
  }
}

TEST_F(SondaTest, SpawnFailures) {
  EXPECT_EQ(std::get<EstadoLeitura>(sonda(Provedor::claude, (pasta / "nada/claude").string())->ler(5s)),
            EstadoLeitura::naoInstalado());
  EXPECT_EQ(std::get<EstadoLeitura>(sonda(Provedor::claude, "zn-programa-que-nao-existe")->ler(5s)),
            EstadoLeitura::naoInstalado());
  // A program that is there but cannot start in the probe folder.
  sonda_dir = pasta / "arquivo";
  teste::escrever_arquivo(sonda_dir, "a file where the probe folder should be");
  EXPECT_EQ(std::get<EstadoLeitura>(sonda()->ler(5s)), EstadoLeitura::tempoEsgotado());
  EXPECT_EQ(contar("inicio"), 0);
}

TEST_F(SondaTest, LoadingIsWaitedForOnlyByClaude) {
  {
    teste::VariavelTemporaria m("ZN_FALSO_MODO", "carregando");
    const auto r = sonda()->ler(20s);
    ASSERT_TRUE(std::holds_alternative<std::string>(r)) << static_cast<int>(std::get<EstadoLeitura>(r).caso);
    EXPECT_NE(std::get<std::string>(r).find("15% used"), std::string::npos);
  }
  {
    teste::VariavelTemporaria m("ZN_FALSO_MODO", "carregando_sempre");
    const auto r = sonda()->ler(5s);  // the deadline passes while loading: the last text is used
    ASSERT_TRUE(std::holds_alternative<std::string>(r));
    EXPECT_NE(std::get<std::string>(r).find("Loading"), std::string::npos);
  }
  {
    teste::VariavelTemporaria m("ZN_FALSO_MODO", "carregando");
    const auto r = sonda(Provedor::antigravity)->ler(20s);
    ASSERT_TRUE(std::holds_alternative<std::string>(r));
    EXPECT_NE(std::get<std::string>(r).find("Loading"), std::string::npos);
  }
}

TEST_F(SondaTest, AnswersTheToolsTerminalQueries) {
  teste::VariavelTemporaria m("ZN_FALSO_MODO", "pergunta");
  const auto r = sonda()->ler(20s);
  ASSERT_TRUE(std::holds_alternative<std::string>(r));
  EXPECT_EQ(contar("resposta [?"), 1);
}

TEST_F(SondaTest, EncerrarDuringTheStartUpWaitReturnsPromptly) {
  const auto s = sonda();
  const auto inicio = Relogio::now();
  std::thread t([&] {
    std::this_thread::sleep_for(300ms);
    s->encerrar();
  });
  const auto r = s->ler(20s);
  t.join();
  EXPECT_EQ(std::get<EstadoLeitura>(r), EstadoLeitura::tempoEsgotado());
  EXPECT_LT(Relogio::now() - inicio, 2s) << "the 2.5 s start-up quiet was not cut short";
  EXPECT_TRUE(some(pid_gravado()));
  EXPECT_EQ(std::get<EstadoLeitura>(s->ler(20s)), EstadoLeitura::tempoEsgotado());
  EXPECT_EQ(contar("inicio"), 1) << "a closed probe starts nothing";
}

// Starts `programa` in a session of its own, as the probe does, below a
// stand-in parent named `nome_do_pai` that stays. With `subreaper`, that
// parent adopts orphans, and the program is started by a child of it that
// ends at once, as a meter that crashed: the program is then an orphan
// adopted by the subreaper, as under a user's service manager. Returns the
// program's pid and the stand-in parent's.
std::pair<pid_t, pid_t> com_pai(const std::filesystem::path& programa, const char* nome_do_pai,
                                bool subreaper) {
  int canal[2];
  EXPECT_EQ(pipe(canal), 0);
  const pid_t pai = fork();
  if (pai == 0) {
    prctl(PR_SET_NAME, nome_do_pai);
    if (subreaper) prctl(PR_SET_CHILD_SUBREAPER, 1);
    const auto lancar = [&] {
      const pid_t ferramenta = fork();
      if (ferramenta == 0) {
        setsid();
        execl(programa.c_str(), programa.c_str(), static_cast<char*>(nullptr));
        _exit(127);
      }
      (void)!write(canal[1], &ferramenta, sizeof ferramenta);
    };
    if (!subreaper) {
      lancar();
    } else if (const pid_t medidor = fork(); medidor == 0) {
      lancar();
      _exit(0);
    } else {
      waitpid(medidor, nullptr, 0);
    }
    for (;;)
      pause();
  }
  pid_t ferramenta = 0;
  (void)!read(canal[0], &ferramenta, sizeof ferramenta);
  close(canal[0]);
  close(canal[1]);
  return {ferramenta, pai};
}

TEST_F(SondaTest, OrphanCleanupKillsOnlyAToolLeftBehindOfTheSameProgram) {
  // Starts `programa` as an orphan (its parent exits at once) and returns its pid.
  const auto orfao = [&](const std::filesystem::path& programa) -> pid_t {
    int canal[2];
    EXPECT_EQ(pipe(canal), 0);
    const pid_t filho = fork();
    if (filho == 0) {
      const pid_t neto = fork();
      if (neto == 0) {
        setsid();
        execl(programa.c_str(), programa.c_str(), static_cast<char*>(nullptr));
        _exit(127);
      }
      (void)!write(canal[1], &neto, sizeof neto);
      _exit(0);
    }
    pid_t neto = 0;
    (void)!read(canal[0], &neto, sizeof neto);
    close(canal[0]);
    close(canal[1]);
    waitpid(filho, nullptr, 0);
    return neto;
  };
  teste::VariavelTemporaria m("ZN_FALSO_MODO", "mudo");
  const auto arquivo_pid = sonda_dir / "claude.pid";

  // Left behind: adopted by process 1, or by a subreaper.
  const pid_t mesmo = orfao(bin / "claude");
  const auto [adotado, subreaper] = com_pai(bin / "claude", "systemd", true);
  std::this_thread::sleep_for(100ms);
  for (const pid_t deixado : {mesmo, adotado}) {
    teste::escrever_arquivo(arquivo_pid, "  " + std::to_string(deixado) + "\n");
    sonda();
    EXPECT_TRUE(some(deixado)) << deixado;
    EXPECT_FALSE(std::filesystem::exists(arquivo_pid));
  }
  for (const pid_t p : {mesmo, adotado, subreaper})
    kill(p, SIGKILL);  // whatever the clean-up did, nothing is left running
  waitpid(subreaper, nullptr, 0);

  // Nothing to kill: another program's orphan, a tool whose meter still runs
  // (this program, or a meter program); a pid file of letters stays, one of
  // 0 or 1 goes.
  const pid_t diferente = orfao(bin / "agy");
  const pid_t deste = fork();
  if (deste == 0) {
    execl((bin / "claude").c_str(), "claude", static_cast<char*>(nullptr));
    _exit(127);
  }
  const auto [do_medidor, medidor] = com_pai(bin / "claude", "zn-usage", false);
  std::this_thread::sleep_for(100ms);
  const std::pair<std::string, bool> casos[] = {{std::to_string(diferente), false},
                                                {std::to_string(deste), false},
                                                {std::to_string(do_medidor), false},
                                                {"abc", true},
                                                {"1", false},
                                                {"+0", false}};
  for (const auto& [conteudo, fica] : casos) {
    teste::escrever_arquivo(arquivo_pid, conteudo);
    sonda();
    EXPECT_EQ(std::filesystem::exists(arquivo_pid), fica) << conteudo;
  }
  for (const pid_t vivo_ainda : {diferente, deste, do_medidor})
    EXPECT_TRUE(vivo(vivo_ainda)) << vivo_ainda;
  for (const pid_t p : {diferente, deste, do_medidor, medidor})
    kill(p, SIGKILL);
  waitpid(deste, nullptr, 0);
  waitpid(medidor, nullptr, 0);
}

}  // namespace
}  // namespace zn
