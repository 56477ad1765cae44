// Faults while the meter runs: its database file deleted, overwritten,
// replaced or locked against writing, and the Codex log replaced or cut
// while it is read. The meter keeps answering, reports what it read, and
// never loses or touches rows or files it could keep.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "apoio/ambiente.hpp"
#include "zn/store.hpp"
#include "zn/usage/medidor.hpp"

namespace zn {
namespace {

namespace fs = std::filesystem;
using teste::linha_codex;

class FalhasTest : public ::testing::Test {
 protected:
  teste::PastaTemporaria pasta;
  teste::VariavelTemporaria home{"HOME", pasta.caminho().string()};
  teste::VariavelTemporaria path{"PATH", (pasta / "bin").string()};
  std::string db = (pasta / "dados/varnel.db").string();
  fs::path log = pasta / ".codex/sessions/2026/12/01/rollout-2026-12-01-a.jsonl";
  std::int64_t t0 = agora_do_sistema();
  // Ten seconds pass at every look at the clock, so each refresh has its own
  // time and the history keeps its order.
  std::atomic<std::int64_t> relogio{t0};

  std::shared_ptr<Medidor> medidor() {
    Prefs p;
    p.intervalo_min = 5;
    p.provedores = {Provedor::codex};
    return Medidor::novo(db, (pasta / "sonda").string(), p, [this] { return relogio += 10; });
  }
  // A log line whose session window is `pct` used; no plan, so a refresh
  // makes exactly two writes (the readings and the pruning).
  std::string linha(double pct) const { return linha_codex(pct, t0 + 3600, 40, t0 + 86400, ""); }

  // The stored figures of the Codex session window, oldest first.
  std::vector<double> historico_5h() {
    auto s = Store::open(db);
    EXPECT_TRUE(s.ok());
    std::vector<double> pcts;
    if (!s.ok()) return pcts;
    auto pontos = s->uso_historico("codex", "5h", 0);
    EXPECT_TRUE(pontos.ok());
    if (pontos.ok()) {
      for (const PontoHistorico& p : pontos.valor())
        pcts.push_back(p.usado_pct);
    }
    return pcts;
  }
};

double sessao(const std::vector<Leitura>& leituras) {
  EXPECT_EQ(leituras.size(), 1u);
  if (leituras.empty() || leituras[0].janelas.empty()) return -1;
  EXPECT_EQ(leituras[0].janelas[0].id, "5h");
  return leituras[0].janelas[0].usado_pct;
}

TEST_F(FalhasTest, DatabaseDeletedWhileRunning) {
  const auto m = medidor();
  teste::escrever_arquivo(log, linha(12));
  ASSERT_EQ(sessao(m->atualizar()), 12);

  for (const char* sufixo : {"", "-wal", "-shm"})
    fs::remove(db + sufixo);
  teste::escrever_arquivo(log, linha(30));
  const auto lidas = m->atualizar();
  EXPECT_EQ(sessao(lidas), 30) << "the reading itself does not need the file";
  EXPECT_EQ(lidas[0].estado, EstadoLeitura::ok());
  EXPECT_NE(sessao(m->ultimas()), -1) << "what the open connection holds is still shown";
  EXPECT_EQ(m->erro_banco(), std::nullopt);

  // The next start makes a new file and works normally.
  const auto outro = medidor();
  EXPECT_EQ(outro->erro_banco(), std::nullopt);
  EXPECT_EQ(sessao(outro->atualizar()), 30);
  EXPECT_EQ(historico_5h(), std::vector<double>{30});
}

TEST_F(FalhasTest, DatabaseReplacedByGarbageWhileRunning) {
  const auto m = medidor();
  teste::escrever_arquivo(log, linha(12));
  ASSERT_EQ(sessao(m->atualizar()), 12);

  // Another file put in its place (written beside it and renamed over), its
  // journal files gone with the old one: SQLite would lay a journal left
  // behind over whatever file now has the name.
  const std::string lixo(8192, 'x');
  teste::escrever_arquivo(db + ".novo", lixo);
  fs::rename(db + ".novo", db);
  fs::remove(db + "-wal");
  fs::remove(db + "-shm");
  teste::escrever_arquivo(log, linha(30));
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(sessao(m->atualizar()), 30);
  EXPECT_EQ(teste::ler_arquivo(db), lixo) << "the meter never writes into a file it did not open";

  // The next start reports it, works in memory and leaves the file alone.
  ::testing::internal::CaptureStderr();
  const auto outro = medidor();
  const std::string diagnostico = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(outro->erro_banco());
  EXPECT_NE(diagnostico.find("usando banco em memória"), std::string::npos);
  EXPECT_EQ(sessao(outro->atualizar()), 30);
  EXPECT_EQ(teste::ler_arquivo(db), lixo);
}

TEST_F(FalhasTest, DatabaseOverwrittenInPlaceWhileRunning) {
  const auto m = medidor();
  teste::escrever_arquivo(log, linha(12));
  ASSERT_EQ(sessao(m->atualizar()), 12);

  teste::escrever_arquivo(db, std::string(8192, 'x'));
  teste::escrever_arquivo(log, linha(30));
  for (int i = 0; i < 3; ++i) {
    const auto lidas = m->atualizar();
    EXPECT_EQ(sessao(lidas), 30);
    EXPECT_EQ(lidas[0].estado, EstadoLeitura::ok());
    (void)m->ultimas();
    (void)m->avisos_novos();
  }
}

// Root passes permission bits, so a file that cannot be written is
// simulated by another connection holding the write lock for longer than
// the busy timeout (5 s per write: this test takes about 10 s).
TEST_F(FalhasTest, DatabaseThatCannotBeWrittenForAWhile) {
  const auto m = medidor();
  teste::escrever_arquivo(log, linha(12));
  ASSERT_EQ(sessao(m->atualizar()), 12);

  sqlite3* outro = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &outro), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(outro, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  teste::escrever_arquivo(log, linha(30));
  EXPECT_EQ(sessao(m->atualizar()), 30) << "the refresh goes on without storing";
  const auto ultimas = m->ultimas();
  EXPECT_EQ(sessao(ultimas), 12) << "reads still work: the stored reading is shown";
  sqlite3_exec(outro, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(outro);

  teste::escrever_arquivo(log, linha(45));
  EXPECT_EQ(sessao(m->atualizar()), 45);
  EXPECT_EQ(sessao(m->ultimas()), 45);
  EXPECT_EQ(historico_5h(), (std::vector<double>{12, 45})) << "only the reading made while locked is missing";
}

TEST_F(FalhasTest, CodexLogReplacedOrCutBetweenRefreshes) {
  const auto m = medidor();
  teste::escrever_arquivo(log, linha(12));
  ASSERT_EQ(sessao(m->atualizar()), 12);

  // Replaced by a new file renamed over it.
  teste::escrever_arquivo(log.string() + ".novo", linha(20));
  fs::rename(log.string() + ".novo", log);
  EXPECT_EQ(sessao(m->atualizar()), 20);

  // Cut in the middle of its last line: the line before it holds.
  const std::string nova = linha(33);
  teste::escrever_arquivo(log, linha(12) + nova.substr(0, nova.size() / 2));
  EXPECT_EQ(sessao(m->atualizar()), 12);

  // Emptied: the reading has no windows, the stored ones stay and are shown.
  teste::escrever_arquivo(log, "");
  const auto lidas = m->atualizar();
  ASSERT_EQ(lidas.size(), 1u);
  EXPECT_EQ(lidas[0].estado, EstadoLeitura::ok());
  EXPECT_TRUE(lidas[0].janelas.empty());
  EXPECT_EQ(sessao(m->ultimas()), 12);
  EXPECT_EQ(historico_5h(), (std::vector<double>{12, 20, 12}));
}

TEST_F(FalhasTest, CodexLogRewrittenWhileItIsRead) {
  const auto m = medidor();
  teste::escrever_arquivo(log, linha(12));
  std::atomic<bool> parar{false};
  // Truncated, rewritten in place, cut mid-line and replaced by rename, over
  // and over, while the refreshes read it.
  std::thread escritor([&] {
    const std::string a = linha(12), b = linha(20);
    for (unsigned i = 0; !parar; ++i) {
      switch (i % 4) {
        case 0:
          teste::escrever_arquivo(log, a + b);
          break;
        case 1:
          teste::escrever_arquivo(log, b.substr(0, b.size() / 2));
          break;
        case 2:
          teste::escrever_arquivo(log.string() + ".novo", b + a);
          fs::rename(log.string() + ".novo", log);
          break;
        default:
          teste::escrever_arquivo(log, "");
      }
    }
  });
  for (int i = 0; i < 200; ++i) {
    const auto lidas = m->atualizar();
    ASSERT_EQ(lidas.size(), 1u);
    ASSERT_EQ(lidas[0].estado, EstadoLeitura::ok());
    const auto& js = lidas[0].janelas;
    ASSERT_TRUE(js.empty() || js.size() == 2u) << js.size();
    if (!js.empty()) {
      EXPECT_TRUE(js[0].usado_pct == 12 || js[0].usado_pct == 20) << js[0].usado_pct;
      EXPECT_EQ(js[1].usado_pct, 40);
    }
  }
  parar = true;
  escritor.join();
}

}  // namespace
}  // namespace zn
