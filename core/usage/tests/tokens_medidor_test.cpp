// Token ingestion as the meter runs it on every refresh.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "apoio/ambiente.hpp"
#include "zn/store.hpp"
#include "zn/texto.hpp"
#include "zn/usage/medidor.hpp"

namespace zn {
namespace {

TEST(IngestaoNoMedidor, EachRefreshIngestsTheLogsAndReportsFailuresOnStandardError) {
  teste::PastaTemporaria pasta;
  teste::VariavelTemporaria home("HOME", pasta.caminho().string());
  teste::VariavelTemporaria path("PATH", (pasta / "bin").string());
  teste::escrever_arquivo(pasta / ".claude/projects/p/s.jsonl",
                          R"({"message":{"id":"a","usage":{"input_tokens":3}}})"
                          "\n");
  std::filesystem::create_symlink(pasta / "nada", pasta / ".claude/projects/p/quebrado.jsonl");
  const std::string db = (pasta / "dados/varnel.db").string();

  const auto m = Medidor::novo(db, (pasta / "sonda").string(), Prefs{});
  ::testing::internal::CaptureStderr();
  m->atualizar();
  const std::string erros = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(erros,
            "zn-usage: ingestão de tokens: " + caminho_texto(pasta / ".claude/projects/p/quebrado.jsonl") +
                ": No such file or directory\n");
  auto banco = Store::open(db);
  ASSERT_TRUE(banco.ok());
  const auto linhas = banco->tokens_entre(0, 0);
  ASSERT_TRUE(linhas.ok());
  ASSERT_EQ(linhas->size(), 1u);
  EXPECT_EQ((*linhas)[0].chave, "claude:a");
  EXPECT_EQ((*linhas)[0].entrada, 3);
}

}  // namespace
}  // namespace zn
