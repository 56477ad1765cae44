// The meter's own StatusNotifierItem, seen by a stand-in watcher and host
// on a private session bus (each case runs in its own dbus-run-session).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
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

  // `extra`: the stand-in's options (--esquema N for a portal that answers
  // that colour-scheme preference, --sair).
  void iniciarHospedeiro(std::vector<std::string> extra = {}) {
    const fs::path pronto = pasta / "hospedeiro.pronto";
    std::vector<std::string> args{"python3", ZN_HOSPEDEIRO_FALSO, registro.string(), pronto.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    hospedeiro = ::fork();
    if (hospedeiro == 0) {
      std::vector<char*> argv;
      for (auto& a : args)
        argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv("/usr/bin/python3", argv.data());
      ::_exit(127);
    }
    ASSERT_TRUE(esperar([&] { return fs::exists(pronto); }, 10s)) << "the stand-in host never started";
  }

  // Starts the meter with a weekly window at 85 % early in its week (band
  // over, so the figure shows) and waits until the host has read it.
  nlohmann::json itemCom85() {
    const std::int64_t agora = agora_do_sistema();
    teste::escrever_arquivo(pasta / ".codex/sessions/rollout-a.jsonl",
                            teste::linha_codex(10, agora + 3600, 85, agora + 6 * 86400));
    ajustes(R"({"provedores": ["codex"]})");
    iniciar();
    const bool lido = esperar([&] { return ultimo().value("XAyatanaLabel", "") == "85%"; }, 20s);
    EXPECT_TRUE(lido) << teste::ler_arquivo(registro) << teste::ler_arquivo(erros);
    return ultimo();
  }

  // The colour of the 22-pixel image.
  static std::string cor22(const nlohmann::json& item) {
    for (const auto& img : item["IconPixmap"])
      if (img["largura"] == 22) return img["cor"];
    return "";
  }

  // "#rrggbb" within rounding of the components `rgb` (0 to 1).
  static bool perto(const std::string& hex, std::array<double, 3> rgb) {
    if (hex.size() != 7) return false;
    for (int i = 0; i < 3; ++i) {
      const int c = std::stoi(hex.substr(1 + 2 * i, 2), nullptr, 16);
      if (std::abs(c - rgb[i] * 255) > 2) return false;
    }
    return true;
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
  const nlohmann::json item = itemCom85();
  ASSERT_EQ(item.value("XAyatanaLabel", ""), "85%");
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
  // No portal: the application's own (light) palette chooses the red.
  EXPECT_TRUE(perto(cor22(item), {0.716, 0.194, 0.197})) << cor22(item);
  EXPECT_EQ(terminar(), 0);
}

// A host that does not tell its background: the desktop's preference for a
// dark scheme gives the red made for dark panels.
TEST_F(SniTest, TheDesktopsDarkPreferenceChoosesTheIconsColours) {
  ASSERT_NE(std::getenv("ZN_BARRAMENTO_PRIVADO"), nullptr) << "run under dbus-run-session (ctest does)";
  iniciarHospedeiro({"--esquema", "1"});
  const nlohmann::json item = itemCom85();
  EXPECT_TRUE(perto(cor22(item), {0.909, 0.376, 0.356})) << cor22(item);
  EXPECT_EQ(terminar(), 0);
}

// The right-click menu is published with the item; its quit item ends the
// meter like the popup's.
TEST_F(SniTest, TheMenuHoldsTheFootersActionsAndItsQuitItemEndsTheMeter) {
  ASSERT_NE(std::getenv("ZN_BARRAMENTO_PRIVADO"), nullptr) << "run under dbus-run-session (ctest does)";
  iniciarHospedeiro({"--sair"});
  const nlohmann::json item = itemCom85();
  // C.UTF-8 names no language, so the texts are the meter's Portuguese.
  EXPECT_EQ(
      item.value("menu", nlohmann::json()),
      nlohmann::json::array({"Atualizar", "-", "Preferências…", "Abrir Varnel", "-", "Sair do medidor"}));
  EXPECT_EQ(status_de(pid), 0) << "the quit item did not end the meter";
  pid = -1;
}

}  // namespace
}  // namespace zn
