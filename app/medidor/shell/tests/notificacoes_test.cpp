#include "zn/shell/notificacoes.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace zn::shell {
namespace {

using namespace std::chrono_literals;

// What the posting thread did, shared with the test.
struct Registro {
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::pair<std::string, std::string>> postados;
  std::vector<std::string> linhas;
  bool soltar = false;  // lets a post that hangs return

  void linha(const std::string& l) {
    std::lock_guard lk(mu);
    linhas.push_back(l);
  }
  bool esperar_postados(std::size_t n) {
    std::unique_lock lk(mu);
    return cv.wait_for(lk, 20s, [&] { return postados.size() >= n; });
  }
};

TEST(Notificacoes, OnePostPerAlertInOrderAndOneLineForEachFailure) {
  Registro r;
  {
    Notificacoes n(
        [&](const std::string& titulo, const std::string& corpo) -> std::optional<std::string> {
          std::lock_guard lk(r.mu);
          r.postados.emplace_back(titulo, corpo);
          r.cv.notify_all();
          if (corpo == "segundo") return "serviço ausente";
          return std::nullopt;
        },
        [&](const std::string& linha) { r.linha(linha); });
    n.enviar({Aviso{Provedor::codex, "semanal", "80", 1, "primeiro"},
              Aviso{Provedor::claude, "5h", "5h-95", 2, "segundo"}});
    n.enviar({});
    n.enviar({Aviso{Provedor::antigravity, "semanal", "95", 3, "terceiro"}});
    ASSERT_TRUE(r.esperar_postados(3));
  }
  EXPECT_EQ(r.postados, (std::vector<std::pair<std::string, std::string>>{
                            {"Codex", "primeiro"}, {"Claude", "segundo"}, {"Antigravity", "terceiro"}}));
  EXPECT_EQ(r.linhas, (std::vector<std::string>{"VarnelMedidor: notificação não enviada: serviço ausente"}));
}

// A notification service that owns its name and never answers holds each
// post for 25 s: quitting drops what is queued and does not wait for it.
TEST(Notificacoes, QuittingDropsTheQueueAndDoesNotWaitForAPostThatHangs) {
  const auto r = std::make_shared<Registro>();
  const auto inicio = std::chrono::steady_clock::now();
  {
    Notificacoes n(
        [r](const std::string& titulo, const std::string& corpo) -> std::optional<std::string> {
          std::unique_lock lk(r->mu);
          r->postados.emplace_back(titulo, corpo);
          r->cv.notify_all();
          // Bounded, so that a destructor that waits fails the test
          // instead of hanging it.
          r->cv.wait_for(lk, 10s, [&] { return r->soltar; });
          return "sem resposta";
        },
        [r](const std::string& linha) { r->linha(linha); });
    n.enviar({Aviso{Provedor::codex, "semanal", "80", 1, "preso"},
              Aviso{Provedor::codex, "semanal", "95", 1, "fila 1"},
              Aviso{Provedor::claude, "5h", "5h-95", 2, "fila 2"}});
    ASSERT_TRUE(r->esperar_postados(1));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 5s);
  {
    std::lock_guard lk(r->mu);
    EXPECT_EQ(r->postados.size(), 1u);
    EXPECT_EQ(r->linhas, (std::vector<std::string>{"VarnelMedidor: 2 avisos na fila descartados ao sair"}));
    r->soltar = true;
  }
  r->cv.notify_all();
  // The post ends later on its own; nothing else is posted after it.
  std::this_thread::sleep_for(100ms);
  std::lock_guard lk(r->mu);
  EXPECT_EQ(r->postados.size(), 1u);
}

}  // namespace
}  // namespace zn::shell
