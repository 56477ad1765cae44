#include "zn/shell/notificacoes.hpp"

#include <gtest/gtest.h>

namespace zn::shell {
namespace {

TEST(Notificacoes, OnePostPerAlertInOrderAndOneLineForEachFailure) {
  std::vector<std::pair<std::string, std::string>> postados;
  std::vector<std::string> linhas;
  {
    Notificacoes n(
        [&](const std::string& titulo, const std::string& corpo) -> std::optional<std::string> {
          postados.emplace_back(titulo, corpo);
          if (corpo == "segundo") return "serviço ausente";
          return std::nullopt;
        },
        [&](const std::string& linha) { linhas.push_back(linha); });
    n.enviar({Aviso{Provedor::codex, "semanal", "80", 1, "primeiro"},
              Aviso{Provedor::claude, "5h", "5h-95", 2, "segundo"}});
    n.enviar({});
    n.enviar({Aviso{Provedor::antigravity, "semanal", "95", 3, "terceiro"}});
  }  // delivers what is queued before it ends
  EXPECT_EQ(postados, (std::vector<std::pair<std::string, std::string>>{
                          {"Codex", "primeiro"}, {"Claude", "segundo"}, {"Antigravity", "terceiro"}}));
  EXPECT_EQ(linhas, (std::vector<std::string>{"VarnelMedidor: notificação não enviada: serviço ausente"}));
}

}  // namespace
}  // namespace zn::shell
