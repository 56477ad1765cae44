// Readings, sent alerts and plans.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "apoio.hpp"
#include "zn/store.hpp"

namespace zn {
namespace {

using teste::Bruto;
using teste::Linhas;
using teste::PastaTemp;

// Same layout as the Tokens fixture: the raw connection exists before SetUp opens the store, and
// the folder is removed last.
class Uso : public ::testing::Test {
 protected:
  void SetUp() override {
    auto aberto = Store::open(caminho_);
    ASSERT_TRUE(aberto.ok()) << aberto.erro().mensagem;
    store_.emplace(std::move(aberto).valor());
  }

  PastaTemp pasta_;
  const std::string caminho_ = pasta_ / "varnel.db";
  std::optional<Store> store_;
  Bruto db_{caminho_};
};

// The label is fixed and the duration defaults to 300, so only the arguments that matter vary.
UsoLinha linha(std::string provedor, std::string janela, double pct, std::int64_t lido_em,
               std::optional<std::int64_t> reinicia_em = std::nullopt, std::uint32_t duracao = 300) {
  return UsoLinha{std::move(provedor), std::move(janela), "rótulo", pct, reinicia_em, duracao, lido_em};
}

TEST_F(Uso, UltimasDaUmaLinhaPorJanelaEEmpateFicaComAUltimaGravada) {
  // reinicia_em beyond the 32-bit signed range and a duration of UINT32_MAX must round-trip
  // unchanged.
  const auto maxima = linha("codex", "semanal", 99.5, 50, 4000000000, 4294967295u);
  ASSERT_TRUE(store_
                  ->uso_gravar({linha("codex", "5h", 10, 100), linha("codex", "5h", 20, 200, 900),
                                linha("claude", "semanal", 1, 300), maxima})
                  .ok());
  ASSERT_TRUE(store_
                  ->uso_gravar({linha("codex", "5h", 30, 200), linha("codex", "5h", 5, 150),
                                linha("claude", "5h", 7, 10)})
                  .ok());
  ASSERT_TRUE(store_->uso_gravar({}).ok());
  // The origin is not read: an estimated row counts like any other.
  db_.exec("UPDATE uso_leitura SET origem = 'estimado' WHERE provedor = 'claude'");

  // One row per provider and window, the one with the greatest lido_em, ordered by provider then
  // window. codex 5h has two rows at 200: 20 from the first call and 30 from the second, and the
  // later-written 30 wins; the later row at 150 is older and loses.
  const auto ultimas = store_->uso_ultimas();
  ASSERT_TRUE(ultimas.ok()) << ultimas.erro().mensagem;
  EXPECT_EQ(*ultimas, (std::vector<UsoLinha>{linha("claude", "5h", 7, 10), linha("claude", "semanal", 1, 300),
                                             linha("codex", "5h", 30, 200), maxima}));
  // Every reading is kept; uso_ultimas only picks among them.
  EXPECT_EQ(db_.valor("SELECT count(*) FROM uso_leitura"), "7");
  // The origin defaults to 'oficial'.
  EXPECT_EQ(db_.valor("SELECT origem FROM uso_leitura WHERE provedor = 'codex' LIMIT 1"), "oficial");
}

// Only codex 5h rows with lido_em at or after 100, oldest first; 99 and other windows or providers
// are left out.
TEST_F(Uso, HistoricoFiltraJanelaEInstanteEmOrdemDeLeitura) {
  ASSERT_TRUE(store_
                  ->uso_gravar({linha("codex", "5h", 3, 300), linha("codex", "5h", 1, 100, 700),
                                linha("codex", "5h", 0, 99), linha("codex", "semanal", 9, 200),
                                linha("claude", "5h", 9, 200), linha("codex", "5h", 2, 300)})
                  .ok());
  const auto historico = store_->uso_historico("codex", "5h", 100);
  ASSERT_TRUE(historico.ok()) << historico.erro().mensagem;
  EXPECT_EQ(*historico, (std::vector<PontoHistorico>{{100, 1, 700}, {300, 3, {}}, {300, 2, {}}}));
  // Only the newest ones, in the same order; ties still go by writing order.
  EXPECT_EQ(*store_->uso_historico("codex", "5h", 100, 2),
            (std::vector<PontoHistorico>{{300, 3, {}}, {300, 2, {}}}));
  // A limit of 9, larger than the 4 matching rows, returns them all.
  EXPECT_EQ(*store_->uso_historico("codex", "5h", 0, 9),
            (std::vector<PontoHistorico>{{99, 0, {}}, {100, 1, 700}, {300, 3, {}}, {300, 2, {}}}));
}

// The cutoff is strict: 98 and 99 go and 100 stays; the result is the number of deleted rows, 0 on
// a repeat.
TEST_F(Uso, PodarApagaSoOQueEAnteriorAoCorte) {
  ASSERT_TRUE(store_
                  ->uso_gravar({linha("codex", "5h", 1, 98), linha("codex", "5h", 1, 99),
                                linha("codex", "5h", 1, 100), linha("codex", "5h", 1, 101)})
                  .ok());
  const auto apagadas = store_->uso_podar(100);
  ASSERT_TRUE(apagadas.ok()) << apagadas.erro().mensagem;
  EXPECT_EQ(*apagadas, 2);
  EXPECT_EQ(db_.linhas("SELECT lido_em FROM uso_leitura ORDER BY lido_em"), (Linhas{{"100"}, {"101"}}));
  EXPECT_EQ(store_->uso_podar(100).valor_ou(-1), 0);
}

// No reset time is stored as -1, the column default and part of the primary key; repeating the
// same key only moves avisado_em from 10 to 20, while reset 5000 is a separate row. uso_avisos
// maps -1 back to nullopt.
TEST_F(Uso, AvisoSemReinicioGuardaMenosUmEAtualizaSoOInstante) {
  ASSERT_TRUE(store_->uso_marcar_aviso("codex", "semanal", "80", std::nullopt, 10).ok());
  ASSERT_TRUE(store_->uso_marcar_aviso("codex", "semanal", "80", std::nullopt, 20).ok());
  ASSERT_TRUE(store_->uso_marcar_aviso("codex", "semanal", "80", 5000, 30).ok());
  ASSERT_TRUE(store_->uso_marcar_aviso("claude", "5h", "100", 6000, 40).ok());

  EXPECT_EQ(
      db_.linhas("SELECT provedor, limite, reinicia_em, avisado_em FROM uso_aviso ORDER BY avisado_em"),
      (Linhas{{"codex", "80", "-1", "20"}, {"codex", "80", "5000", "30"}, {"claude", "100", "6000", "40"}}));
  auto avisos = store_->uso_avisos();
  ASSERT_TRUE(avisos.ok()) << avisos.erro().mensagem;
  std::sort(avisos->begin(), avisos->end(), [](const auto& a, const auto& b) {
    return std::tie(a.provedor, a.reinicia_em) < std::tie(b.provedor, b.reinicia_em);
  });
  EXPECT_EQ(*avisos, (std::vector<AvisoGravado>{{"claude", "5h", "100", 6000},
                                                {"codex", "semanal", "80", std::nullopt},
                                                {"codex", "semanal", "80", 5000}}));
}

// Each provider keeps one plan row, replaced by each save.
TEST_F(Uso, PlanoSalvoSubstituiOAnterior) {
  ASSERT_TRUE(store_->uso_plano_salvar("codex", "plus", 10).ok());
  ASSERT_TRUE(store_->uso_plano_salvar("codex", "pro", 20).ok());
  EXPECT_EQ(db_.linhas("SELECT * FROM uso_plano"), (Linhas{{"codex", "pro", "20"}}));
}

// A row the store cannot map fails the whole query instead of being skipped
// or read as zero.
TEST_F(Uso, ValorForaDoTipoFazAConsultaFalhar) {
  // Each case breaks the semanal row, found by usado_pct 2 or, when that is the column changed, by
  // lido_em 2: text or a real where an integer is due, a duration outside the unsigned 32-bit
  // range, a blob as label. The last two go through uso_historico on that window.
  const struct {
    const char* sql;
    bool ultimas;  // else uso_historico
  } casos[] = {
      {"UPDATE uso_leitura SET lido_em = 'ontem' WHERE usado_pct = 2", true},
      {"UPDATE uso_leitura SET duracao_min = 4294967296 WHERE usado_pct = 2", true},
      {"UPDATE uso_leitura SET duracao_min = -1 WHERE usado_pct = 2", true},
      {"UPDATE uso_leitura SET rotulo = x'00' WHERE usado_pct = 2", true},
      {"UPDATE uso_leitura SET reinicia_em = 1.5 WHERE usado_pct = 2", true},
      {"UPDATE uso_leitura SET usado_pct = 'muito' WHERE lido_em = 2", false},
      {"UPDATE uso_leitura SET reinicia_em = 'amanha' WHERE usado_pct = 2", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.sql);
    // Each case starts again from the same two rows.
    db_.exec("DELETE FROM uso_leitura");
    ASSERT_TRUE(store_->uso_gravar({linha("codex", "5h", 1, 1), linha("codex", "semanal", 2, 2)}).ok());
    db_.exec(c.sql);
    if (c.ultimas) {
      const auto r = store_->uso_ultimas();
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.erro().codigo, SQLITE_MISMATCH);
      EXPECT_NE(r.erro().mensagem.find("coluna"), std::string::npos) << r.erro().mensagem;
    } else {
      const auto r = store_->uso_historico("codex", "semanal", 0);
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.erro().codigo, SQLITE_MISMATCH);
    }
  }
  // Text in the integer reinicia_em column of a sent alert fails uso_avisos too.
  db_.exec("DELETE FROM uso_aviso; INSERT INTO uso_aviso VALUES ('codex', '5h', '80', 'nunca', 1)");
  EXPECT_FALSE(store_->uso_avisos().ok());
}

// Another connection holds the write lock: the store waits for it, and gives
// up with SQLite's busy error after the 5 s timeout, writing nothing.
TEST_F(Uso, GravacaoEsperaPeloBloqueioEDesisteNoLimite) {
  // The raw connection takes the write lock and a thread releases it after 200 ms, well inside the
  // timeout, so the store's write waits and succeeds.
  db_.exec("BEGIN IMMEDIATE");
  std::thread soltar([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    db_.exec("COMMIT");
  });
  const auto esperou = store_->uso_gravar({linha("codex", "5h", 1, 1)});
  // Joined before the asserts, so the thread never outlives db_.
  soltar.join();
  ASSERT_TRUE(esperou.ok()) << esperou.erro().mensagem;

  db_.exec("BEGIN IMMEDIATE");
  const auto desistiu = store_->uso_gravar({linha("codex", "5h", 2, 2)});
  // Rolled back only after the call returns, so the lock was held for the store's whole wait.
  db_.exec("ROLLBACK");
  ASSERT_FALSE(desistiu.ok());
  EXPECT_EQ(desistiu.erro().codigo, SQLITE_BUSY);
  EXPECT_EQ(desistiu.erro().mensagem, "database is locked");
  // Only the first write is stored.
  EXPECT_EQ(db_.linhas("SELECT usado_pct FROM uso_leitura"), (Linhas{{"1.0"}}));
}

}  // namespace
}  // namespace zn
