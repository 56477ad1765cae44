// The meter's own StatusNotifierItem, seen by a stand-in watcher and host
// on a private session bus (each case runs in its own dbus-run-session).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include "../processo.hpp"
#include "zn/usage/medidor.hpp"

namespace zn {
namespace {

using teste::esperar;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

class SniTest : public teste::MedidorEmProcesso {
 protected:
  fs::path registro = pasta / "hospedeiro.jsonl";
  pid_t hospedeiro = -1;

  ~SniTest() override {
    if (hospedeiro > 0) {
      ::kill(hospedeiro, SIGKILL);
      ::waitpid(hospedeiro, nullptr, 0);
    }
  }

  void iniciarHospedeiro() {
    const fs::path pronto = pasta / "hospedeiro.pronto";
    hospedeiro = ::fork();
    if (hospedeiro == 0) {
      ::execl("/usr/bin/python3", "python3", ZN_HOSPEDEIRO_FALSO, registro.c_str(), pronto.c_str(), nullptr);
      ::_exit(127);
    }
    ASSERT_TRUE(esperar([&] { return fs::exists(pronto); }, 10s)) << "the stand-in host never started";
  }

  // The host's latest reading of the item's properties.
  nlohmann::json ultimo() {
    std::istringstream linhas(teste::ler_arquivo(registro));
    nlohmann::json r = nlohmann::json::object();
    for (std::string l; std::getline(linhas, l);)
      if (!l.empty()) r = nlohmann::json::parse(l);
    return r;
  }
};

TEST_F(SniTest, TheItemShowsASquareFigureTheLabelAndTheProductName) {
  ASSERT_NE(std::getenv("ZN_BARRAMENTO_PRIVADO"), nullptr) << "run under dbus-run-session (ctest does)";
  iniciarHospedeiro();
  const std::int64_t agora = agora_do_sistema();
  teste::escrever_arquivo(pasta / ".codex/sessions/rollout-a.jsonl",
                          teste::linha_codex(10, agora + 3600, 85, agora + 6 * 86400));
  ajustes(R"({"provedores": ["codex"]})");
  iniciar();

  ASSERT_TRUE(esperar([&] { return ultimo().value("XAyatanaLabel", "") == "85%"; }, 20s))
      << teste::ler_arquivo(registro) << teste::ler_arquivo(erros);
  const nlohmann::json item = ultimo();
  EXPECT_EQ(item["Title"], "Varnel Medidor");
  EXPECT_EQ(item["Id"], "com.varnel.medidor");
  EXPECT_EQ(item["ToolTip"], nlohmann::json::array({"Varnel Medidor", "Medidor 85%"}));
  bool tem22 = false;
  for (const auto& img : item["IconPixmap"]) {
    EXPECT_EQ(img["largura"], img["altura"]) << "square, drawn for its size";
    if (img["largura"] == 22) {
      tem22 = true;
      // The figure fills most of the height, not the 6 pixels of a wide
      // image letterboxed into the square.
      EXPECT_GE(img["linhas_com_tinta"].get<int>(), 15);
    }
  }
  EXPECT_TRUE(tem22);
  EXPECT_EQ(terminar(), 0);
}

}  // namespace
}  // namespace zn
