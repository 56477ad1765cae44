// notificar against a stand-in notification service. CTest runs each case
// under dbus-run-session with a bus that knows no services, so nothing
// reaches the user's desktop; run directly, the cases skip.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "zn/usage/alertas.hpp"

extern char** environ;

namespace zn {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// How long the stand-in may take to start and own its name. Generous: the
// machine may be busy, and a slow start must not look like a failure.
constexpr auto kPartida = std::chrono::seconds(30);

// A temporary folder, removed with everything in it.
class PastaTemporaria {
 public:
  PastaTemporaria() {
    std::string modelo = (fs::temp_directory_path() / "zn-notificar-XXXXXX").string();
    if (mkdtemp(modelo.data()) != nullptr) caminho_ = modelo;
  }
  ~PastaTemporaria() {
    std::error_code ec;
    if (!caminho_.empty()) fs::remove_all(caminho_, ec);
  }
  PastaTemporaria(const PastaTemporaria&) = delete;
  PastaTemporaria& operator=(const PastaTemporaria&) = delete;

  const fs::path& caminho() const { return caminho_; }

 private:
  fs::path caminho_;
};

// The stand-in server as a child process, stopped and reaped on destruction.
class ServidorFalso {
 public:
  ServidorFalso(const fs::path& pasta, bool recusar)
      : registro_(pasta / "registro.jsonl"), pronto_(pasta / "pronto") {
    std::vector<std::string> args = {"/usr/bin/python3", ZN_SERVIDOR_FALSO, registro_.string(),
                                     pronto_.string()};
    if (recusar) args.push_back("--recusar");
    std::vector<char*> argv;
    for (auto& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
  }

  ~ServidorFalso() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status;
    waitpid(pid_, &status, 0);
  }

  ServidorFalso(const ServidorFalso&) = delete;
  ServidorFalso& operator=(const ServidorFalso&) = delete;

  // Waits until the server owns its name; false when it exited or did not
  // get there in time.
  bool pronto() {
    const auto limite = std::chrono::steady_clock::now() + kPartida;
    while (pid_ > 0 && std::chrono::steady_clock::now() < limite) {
      if (fs::exists(pronto_)) return true;
      int status;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // Every Notify call received, in order.
  std::vector<json> recebidas() const {
    std::vector<json> r;
    std::ifstream f(registro_);
    for (std::string linha; std::getline(f, linha);)
      r.push_back(json::parse(linha));
    return r;
  }

 private:
  fs::path registro_;
  fs::path pronto_;
  pid_t pid_ = -1;
};

class Notificar : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("ZN_BARRAMENTO_PRIVADO") == nullptr) {
      GTEST_SKIP() << "needs the private session bus that CTest starts (dbus-run-session)";
    }
    ASSERT_FALSE(pasta_.caminho().empty());
  }

  PastaTemporaria pasta_;
};

TEST_F(Notificar, PostsTitleAndBodyAsTheProductWithItsDesktopEntry) {
  ServidorFalso servidor(pasta_.caminho(), /*recusar=*/false);
  ASSERT_TRUE(servidor.pronto()) << "the stand-in notification server did not start";
  const std::string corpo = "Codex \u00b7 weekly at 81% \u2014 resets in 2d 3h";

  EXPECT_EQ(notificar("Codex", corpo), std::nullopt);

  const auto recebidas = servidor.recebidas();
  ASSERT_EQ(recebidas.size(), 1u);
  const json& n = recebidas[0];
  EXPECT_EQ(n["app_name"], "Varnel Medidor");
  EXPECT_EQ(n["summary"], "Codex");
  EXPECT_EQ(n["body"], corpo);
  EXPECT_EQ(n["hints"].value("desktop-entry", ""), "com.varnel.app");
}

TEST_F(Notificar, InvalidUtf8IsReplacedRatherThanRejected) {
  ServidorFalso servidor(pasta_.caminho(), /*recusar=*/false);
  ASSERT_TRUE(servidor.pronto()) << "the stand-in notification server did not start";

  EXPECT_EQ(notificar("Cla\xffude", "a\xc3"), std::nullopt);

  const auto recebidas = servidor.recebidas();
  ASSERT_EQ(recebidas.size(), 1u);
  EXPECT_EQ(recebidas[0]["summary"], "Cla\uFFFDude");
  EXPECT_EQ(recebidas[0]["body"], "a\uFFFD");
}

TEST_F(Notificar, ReturnsTheServicesErrorText) {
  ServidorFalso servidor(pasta_.caminho(), /*recusar=*/true);
  ASSERT_TRUE(servidor.pronto()) << "the stand-in notification server did not start";

  const auto erro = notificar("Codex", "corpo");

  ASSERT_TRUE(erro.has_value());
  EXPECT_NE(erro->find("cota de avisos esgotada"), std::string::npos) << *erro;
  EXPECT_TRUE(servidor.recebidas().empty());
}

TEST_F(Notificar, FailsWithoutANotificationService) {
  // Nothing owns the name and the bus cannot start anything: an error comes
  // back at once instead of the call waiting for a reply.
  const auto erro = notificar("Codex", "corpo");

  ASSERT_TRUE(erro.has_value());
  EXPECT_NE(erro->find("org.freedesktop.Notifications"), std::string::npos) << *erro;
}

}  // namespace
}  // namespace zn
