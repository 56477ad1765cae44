// Token rows and ingestion cursors.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

#include "apoio.hpp"
#include "zn/store.hpp"

namespace zn {
namespace {

using teste::Bruto;
using teste::Linhas;
using teste::PastaTemp;

// Members are built in declaration order: pasta_ before caminho_, which uses it, and db_ last.
// SetUp runs after all of them, so the raw connection already exists when the store opens; on
// teardown pasta_ is destroyed last and removes the folder.
class Tokens : public ::testing::Test {
 protected:
  void SetUp() override {
    auto aberto = Store::open(caminho_);
    ASSERT_TRUE(aberto.ok()) << aberto.erro().mensagem;
    store_.emplace(std::move(aberto).valor());
  }

  // Covers every quando by using the full int64 range, and sorts by key so comparisons don't
  // depend on the store's row order; on error it records a failure and returns no rows.
  std::vector<TokenLinha> todas() {
    auto r = store_->tokens_entre(INT64_MIN, INT64_MAX);
    EXPECT_TRUE(r.ok()) << r.erro().mensagem;
    if (!r.ok()) return {};
    std::sort(r->begin(), r->end(), [](const auto& a, const auto& b) { return a.chave < b.chave; });
    return *r;
  }

  PastaTemp pasta_;
  const std::string caminho_ = pasta_ / "varnel.db";
  std::optional<Store> store_;
  Bruto db_{caminho_};
};

// The four counters are base to base+3: base 9 gives 9, 10, 11, 12.
TokenLinha token(std::string chave, std::int64_t quando, std::int64_t base = 1,
                 std::optional<double> custo = std::nullopt) {
  return TokenLinha{std::move(chave), "claude", "claude", "claude-sonnet-5", "/proj", quando, base, base + 1,
                    base + 2,         base + 3, custo};
}

TEST_F(Tokens, GravarContaChavesNovasEAtualizaAsGuardadas) {
  // 99 is a count these calls never give, so a failed call shows as a mismatch.
  ASSERT_EQ(store_->tokens_gravar({token("velha", 10, 1, 0.5)}, {}).valor_ou(99), 1u);

  const TokenLinha atualizada{"velha", "codex", "codex", "gpt-6-sol", "/outra", 20, 5, 6, 7, 8, std::nullopt};
  const auto novas = store_->tokens_gravar({token("a", 1), token("b", 2), atualizada}, {});
  ASSERT_TRUE(novas.ok()) << novas.erro().mensagem;
  // Only "a" and "b" are new keys; "velha" already existed and has all its fields replaced, so the
  // count is 2.
  EXPECT_EQ(*novas, 2u);
  EXPECT_EQ(todas(), (std::vector<TokenLinha>{token("a", 1), token("b", 2), atualizada}));

  // A key repeated within one call counts once and its last values win.
  const auto repetida = store_->tokens_gravar({token("c", 3, 1), token("c", 4, 9, 1.25)}, {});
  ASSERT_TRUE(repetida.ok()) << repetida.erro().mensagem;
  EXPECT_EQ(*repetida, 1u);
  EXPECT_EQ(todas(),
            (std::vector<TokenLinha>{token("a", 1), token("b", 2), token("c", 4, 9, 1.25), atualizada}));

  // An empty call writes nothing and counts zero.
  EXPECT_EQ(store_->tokens_gravar({}, {}).valor_ou(99), 0u);
}

// The trigger aborts the insert of "x": the whole call, including "a" written before it and the
// cursor, is undone, and the error keeps the trigger's message and extended code.
TEST_F(Tokens, FalhaNoMeioNaoGravaNadaDaChamada) {
  db_.exec(
      "CREATE TRIGGER recusa BEFORE INSERT ON uso_token WHEN NEW.chave = 'x' "
      "BEGIN SELECT RAISE(ABORT, 'chave recusada'); END");
  const auto r = store_->tokens_gravar({token("a", 1), token("x", 2), token("b", 3)},
                                       {Cursor{"/log.jsonl", 10, 10, 5, std::nullopt}});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erro().mensagem, "chave recusada");
  EXPECT_EQ(r.erro().codigo, SQLITE_CONSTRAINT_TRIGGER);
  EXPECT_TRUE(r.erro().causas.empty());
  EXPECT_EQ(todas(), std::vector<TokenLinha>{});
  // The fallback is a present Cursor, so nullopt here can only come from a read that succeeded and
  // found nothing.
  EXPECT_EQ(store_->cursor("/log.jsonl").valor_ou(Cursor{}), std::nullopt);

  // Nothing of the failed call was left open: the next one writes and counts from scratch.
  EXPECT_EQ(store_->tokens_gravar({token("a", 1)}, {}).valor_ou(99), 1u);
  EXPECT_EQ(db_.valor("SELECT count(*) FROM uso_token"), "1");
}

// tokens_iniciar opens one write that spans several gravar calls; the raw connection sees nothing
// until confirmar, which also writes the cursors and returns the new keys across all parts.
TEST_F(Tokens, GravacaoEmPartesSoApareceAoConfirmarEContaComoUmaChamada) {
  ASSERT_EQ(store_->tokens_gravar({token("velha", 1)}, {}).valor_ou(99), 1u);
  auto g = store_->tokens_iniciar();
  ASSERT_TRUE(g.ok()) << g.erro().mensagem;
  ASSERT_TRUE(g->gravar({token("a", 1), token("velha", 2, 5)}).ok());
  EXPECT_EQ(db_.valor("SELECT count(*) FROM uso_token"), "1");  // nothing seen before the commit
  ASSERT_TRUE(g->gravar({token("a", 3, 7), token("b", 4)}).ok());
  const Cursor c{"/log.jsonl", 10, 10, 5, std::nullopt};
  // "velha" existed before the write, so only "a" and "b" count; "a" keeps its values from the
  // later part.
  EXPECT_EQ(g->confirmar({c}).valor_ou(99), 2u);  // "a" counts once across the parts
  EXPECT_EQ(todas(), (std::vector<TokenLinha>{token("a", 3, 7), token("b", 4), token("velha", 2, 5)}));
  EXPECT_EQ(store_->cursor("/log.jsonl").valor_ou(Cursor{}), c);
  EXPECT_FALSE(g->confirmar({}).ok());  // a transaction commits once
}

// A writer dropped without confirmar leaves no rows; a writer that failed keeps failing with the
// first error.
TEST_F(Tokens, GravacaoLargadaOuFalhaNaoDeixaNada) {
  {
    auto g = store_->tokens_iniciar();
    ASSERT_TRUE(g.ok()) << g.erro().mensagem;
    ASSERT_TRUE(g->gravar({token("a", 1)}).ok());
  }
  EXPECT_EQ(db_.valor("SELECT count(*) FROM uso_token"), "0");

  db_.exec(
      "CREATE TRIGGER recusa BEFORE INSERT ON uso_token WHEN NEW.chave = 'x' "
      "BEGIN SELECT RAISE(ABORT, 'chave recusada'); END");
  auto g = store_->tokens_iniciar();
  ASSERT_TRUE(g.ok()) << g.erro().mensagem;
  ASSERT_TRUE(g->gravar({token("a", 1)}).ok());
  const auto falha = g->gravar({token("x", 2), token("b", 3)});
  ASSERT_FALSE(falha.ok());
  EXPECT_EQ(falha.erro().mensagem, "chave recusada");
  // Every later call gives the same error and the rows written before it are gone.
  EXPECT_EQ(g->gravar({token("c", 4)}).erro().mensagem, "chave recusada");
  const auto fim = g->confirmar({Cursor{"/log.jsonl", 1, 1, 1, std::nullopt}});
  ASSERT_FALSE(fim.ok());
  EXPECT_EQ(fim.erro().mensagem, "chave recusada");
  EXPECT_EQ(db_.valor("SELECT count(*) FROM uso_token"), "0");
  EXPECT_EQ(store_->cursor("/log.jsonl").valor_ou(Cursor{}), std::nullopt);
  // The failed writer is still alive here, yet a new call writes and counts normally.
  EXPECT_EQ(store_->tokens_gravar({token("a", 1)}, {}).valor_ou(99), 1u);
}

// Both bounds are inclusive: 100 and 200 are in, 99 and 201 are out.
TEST_F(Tokens, EntreIncluiOsDoisLimites) {
  ASSERT_TRUE(
      store_
          ->tokens_gravar(
              {token("a", 99), token("b", 100), token("c", 150), token("d", 200), token("e", 201)}, {})
          .ok());
  auto r = store_->tokens_entre(100, 200);
  ASSERT_TRUE(r.ok()) << r.erro().mensagem;
  std::vector<std::string> chaves;
  for (const auto& t : *r)
    chaves.push_back(t.chave);
  std::sort(chaves.begin(), chaves.end());
  EXPECT_EQ(chaves, (std::vector<std::string>{"b", "c", "d"}));
}

// An unknown file gives an ok result holding nullopt, not an error; a call with no tokens writes
// only cursors, and writing a cursor again replaces it whole, contexto included.
TEST_F(Tokens, CursorAusenteGravadoESubstituido) {
  const auto ausente = store_->cursor("/nunca.jsonl");
  ASSERT_TRUE(ausente.ok()) << ausente.erro().mensagem;
  EXPECT_EQ(*ausente, std::nullopt);

  const Cursor com{"/a.jsonl", 10, 20, 30, R"({"modelo":"gpt-6-sol"})"};
  const Cursor sem{"/b.jsonl", 1, 2, 3, std::nullopt};
  ASSERT_TRUE(store_->tokens_gravar({}, {com, sem}).ok());
  EXPECT_EQ(store_->cursor("/a.jsonl").valor_ou(Cursor{}), com);
  EXPECT_EQ(store_->cursor("/b.jsonl").valor_ou(Cursor{}), sem);

  const Cursor adiante{"/a.jsonl", 40, 50, 60, std::nullopt};
  ASSERT_TRUE(store_->tokens_gravar({}, {adiante}).ok());
  EXPECT_EQ(store_->cursor("/a.jsonl").valor_ou(Cursor{}), adiante);

  // Answers come in the order asked, with nullopt for unknown files.
  const auto varios = store_->cursores({"/b.jsonl", "/nunca.jsonl", "/a.jsonl"});
  ASSERT_TRUE(varios.ok()) << varios.erro().mensagem;
  EXPECT_EQ(*varios, (std::vector<std::optional<Cursor>>{sem, std::nullopt, adiante}));
}

// A file whose tables were created by another program without NOT NULL: a
// NULL where the store expects a value fails the query.
TEST(TokensArquivoFrouxo, NuloEmColunaObrigatoriaFazAConsultaFalhar) {
  PastaTemp pasta;
  const std::string caminho = pasta / "frouxo.db";
  Bruto db(caminho);
  // Columns without NOT NULL, and uso_cursor without contexto, which open adds.
  db.exec(
      "CREATE TABLE uso_token (chave TEXT PRIMARY KEY, fonte TEXT, provedor TEXT, modelo TEXT, cwd TEXT, "
      "quando INTEGER, entrada INTEGER, saida INTEGER, cache_lido INTEGER, cache_escrito INTEGER, "
      "custo_informado REAL);"
      "CREATE TABLE uso_cursor (arquivo TEXT PRIMARY KEY, offset INTEGER, tamanho INTEGER, mtime INTEGER);");
  auto store = Store::open(caminho);
  ASSERT_TRUE(store.ok()) << store.erro().mensagem;
  ASSERT_TRUE(store->tokens_gravar({token("a", 1), token("b", 2)}, {Cursor{"/a", 1, 2, 3, {}}}).ok());
  ASSERT_EQ(store->tokens_entre(0, 10).valor_ou(std::vector<TokenLinha>{}).size(), 2u);

  // Written behind the store's back, where it cannot refuse the NULLs.
  db.exec("UPDATE uso_token SET modelo = NULL WHERE chave = 'b'; UPDATE uso_cursor SET mtime = NULL");
  const auto tokens = store->tokens_entre(0, 10);
  ASSERT_FALSE(tokens.ok());
  EXPECT_EQ(tokens.erro().codigo, SQLITE_MISMATCH);
  // The message names the offending column.
  EXPECT_NE(tokens.erro().mensagem.find("modelo"), std::string::npos) << tokens.erro().mensagem;
  const auto cursor = store->cursor("/a");
  ASSERT_FALSE(cursor.ok());
  EXPECT_NE(cursor.erro().mensagem.find("mtime"), std::string::npos) << cursor.erro().mensagem;
  // "/b" does not exist and "/a" has a NULL mtime: one bad row fails the whole call.
  EXPECT_FALSE(store->cursores({"/b", "/a"}).ok());
}

}  // namespace
}  // namespace zn
