// A tool that floods terminal queries and never reads its input: the probe
// answers from the terminal's reader thread, the answers soon find no room,
// and neither does the command typed. Nothing of the probe may wait for such
// a tool: readings keep their deadline and encerrar() returns at once.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <future>
#include <string>

#include "../falsos/ferramenta.hpp"
#include "zn/usage/sonda.hpp"

namespace zn {
namespace {

using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;

class SondaConsultasTest : public ::testing::Test {
 protected:
  teste::PastaTemporaria pasta;
  std::filesystem::path log = pasta / "log";
  teste::VariavelTemporaria modo{"ZN_FALSO_MODO", "consultas"};
  teste::VariavelTemporaria registro{"ZN_FALSO_LOG", log.string()};

  void SetUp() override {
    std::filesystem::create_directories(pasta / "bin");
    std::filesystem::create_symlink(ZN_FERRAMENTA_FALSA, pasta / "bin/claude");
  }

  std::shared_ptr<Sonda> sonda() {
    return Sonda::nova_com_rotulo(Provedor::claude,
                                  plataforma::Comando{(pasta / "bin/claude").string(), {}, {}},
                                  pasta / "sonda", "claude");
  }

  // The tool's pid, from its "inicio <pid>" line; 0 before it started.
  pid_t ferramenta() {
    const std::string texto = teste::ler_arquivo(log);
    const auto i = texto.find("inicio ");
    return i == std::string::npos ? 0 : std::stoi(texto.substr(i + 7));
  }

  // Whether `f` is ready within `limite`. When it is not, the tool is killed
  // so that a call stuck on it can end and the test fails instead of hanging.
  template <class T>
  bool a_tempo(std::future<T>& f, std::chrono::seconds limite) {
    if (f.wait_for(limite) == std::future_status::ready) return true;
    if (const pid_t p = ferramenta(); p > 0) ::kill(p, SIGKILL);
    return false;
  }
};

TEST_F(SondaConsultasTest, AReadingEndsByItsDeadlineAndLeavesNoProcess) {
  const auto s = sonda();
  const auto inicio = Relogio::now();
  auto leitura = std::async(std::launch::async, [&] { return s->ler(6s); });
  ASSERT_TRUE(a_tempo(leitura, 9s)) << "the reading did not keep its deadline";
  const auto duracao = Relogio::now() - inicio;
  const auto r = leitura.get();
  ASSERT_TRUE(std::holds_alternative<EstadoLeitura>(r));
  EXPECT_EQ(std::get<EstadoLeitura>(r), EstadoLeitura::tempoEsgotado());
  EXPECT_GE(duracao, 5s) << "ended before its deadline: the command was not what failed";
  ASSERT_GT(ferramenta(), 0);
  EXPECT_TRUE(teste::some(ferramenta()));
  EXPECT_EQ(teste::linhas_do_registro(log, "inicio"), 1);
}

TEST_F(SondaConsultasTest, EncerrarReturnsAtOnceWhileAReadingWaitsOnTheTool) {
  const auto s = sonda();
  auto leitura = std::async(std::launch::async, [&] { return s->ler(30s); });
  for (int i = 0; i < 200 && ferramenta() == 0; ++i)
    std::this_thread::sleep_for(10ms);
  ASSERT_GT(ferramenta(), 0);
  // Past the start-up quiet: the reading is typing into a full input.
  std::this_thread::sleep_for(4s);

  auto encerrar = std::async(std::launch::async, [&] { s->encerrar(); });
  ASSERT_TRUE(a_tempo(encerrar, 3s)) << "encerrar waited for the tool";
  ASSERT_TRUE(a_tempo(leitura, 3s)) << "the reading did not end with the probe";
  EXPECT_EQ(std::get<EstadoLeitura>(leitura.get()), EstadoLeitura::tempoEsgotado());
  EXPECT_TRUE(teste::some(ferramenta()));
}

}  // namespace
}  // namespace zn
