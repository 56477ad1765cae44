// Token rows and ingestion cursors.
#include <sqlite3.h>

#include <memory>
#include <optional>

#include "sqlite.hpp"
#include "zn/store.hpp"

namespace zn {

using sqlite::Instrucao;

namespace {

TokenLinha row_to_token(sqlite::Colunas& c) {
  return TokenLinha{c.texto(0),   c.texto(1),   c.texto(2),   c.texto(3),   c.texto(4),         c.inteiro(5),
                    c.inteiro(6), c.inteiro(7), c.inteiro(8), c.inteiro(9), c.real_opcional(10)};
}

// A row is first offered as new; only when its key is already stored does
// the update run. The count of new keys is then the count of inserts done,
// and the table ends as "INSERT ... ON CONFLICT(chave) DO UPDATE" after an
// existence check would leave it, with one statement instead of two for
// every new row.
constexpr const char* kInsercao =
    "INSERT INTO uso_token (chave, fonte, provedor, modelo, cwd, quando, entrada, saida, cache_lido, "
    "cache_escrito, custo_informado) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11) "
    "ON CONFLICT(chave) DO NOTHING";
constexpr const char* kAtualizacao =
    "UPDATE uso_token SET fonte = ?2, provedor = ?3, modelo = ?4, cwd = ?5, quando = ?6, entrada = ?7, "
    "saida = ?8, cache_lido = ?9, cache_escrito = ?10, custo_informado = ?11 WHERE chave = ?1";
constexpr const char* kGravarCursor =
    "INSERT OR REPLACE INTO uso_cursor (arquivo, offset, tamanho, mtime, contexto) VALUES (?1, ?2, ?3, ?4, "
    "?5)";

}  // namespace

namespace {

constexpr const char* kCursor =
    "SELECT arquivo, offset, tamanho, mtime, contexto FROM uso_cursor WHERE arquivo = ?1";

Resultado<std::optional<Cursor>> buscar_cursor(Instrucao& consulta, const std::string& arquivo) {
  consulta.reiniciar();
  consulta.ligar(1, arquivo);
  const auto linha = consulta.passo();
  if (!linha) return linha.erro();
  if (!*linha) return std::optional<Cursor>();
  sqlite::Colunas c(consulta);
  Cursor achado{c.texto(0), c.inteiro(1), c.inteiro(2), c.inteiro(3), c.texto_opcional(4)};
  if (c.erro()) return *c.erro();
  return std::optional<Cursor>(std::move(achado));
}

}  // namespace

Resultado<std::optional<Cursor>> Store::cursor(const std::string& arquivo) {
  auto consulta = Instrucao::preparar(db_.get(), kCursor);
  if (!consulta) return consulta.erro();
  return buscar_cursor(*consulta, arquivo);
}

Resultado<std::vector<std::optional<Cursor>>> Store::cursores(const std::vector<std::string>& arquivos) {
  // One read transaction for them all: one snapshot, and the file locks
  // taken once instead of once per source.
  auto leitura = sqlite::Transacao::iniciar(db_.get(), "BEGIN DEFERRED");
  if (!leitura) return leitura.erro();
  auto consulta = Instrucao::preparar(db_.get(), kCursor);
  if (!consulta) return consulta.erro();
  std::vector<std::optional<Cursor>> achados;
  achados.reserve(arquivos.size());
  for (const std::string& a : arquivos) {
    auto c = buscar_cursor(*consulta, a);
    if (!c) return c.erro();
    achados.push_back(std::move(c).valor());
  }
  consulta->reiniciar();
  if (auto r = leitura->confirmar(); !r) return r.erro();
  return achados;
}

// The statements are prepared once per transaction and rebound per row.
struct GravacaoTokens::Impl {
  Impl(sqlite3* conexao, sqlite::Transacao t, Instrucao i, Instrucao a)
      : db(conexao), transacao(std::move(t)), insercao(std::move(i)), atualizacao(std::move(a)) {}

  sqlite3* db;
  std::optional<sqlite::Transacao> transacao;  // rolled back by reset()
  Instrucao insercao;
  Instrucao atualizacao;
  std::uint64_t novas = 0;
  std::optional<Erro> falha;

  // Runs `s` with the eleven fields of `t`, bound without copies: `t`
  // outlives the run, and the statement is reset before returning.
  Resultado<Nada> executar(Instrucao& s, const TokenLinha& t) {
    s.ligar_sem_copia(1, t.chave);
    s.ligar_sem_copia(2, t.fonte);
    s.ligar_sem_copia(3, t.provedor);
    s.ligar_sem_copia(4, t.modelo);
    s.ligar_sem_copia(5, t.cwd);
    s.ligar(6, t.quando);
    s.ligar(7, t.entrada);
    s.ligar(8, t.saida);
    s.ligar(9, t.cache_lido);
    s.ligar(10, t.cache_escrito);
    s.ligar(11, t.custo_informado);
    auto r = s.executar();
    s.recomecar();
    return r;
  }

  Resultado<Nada> gravar(const TokenLinha& t) {
    if (auto r = executar(insercao, t); !r) return r;
    if (sqlite3_changes64(db) > 0) {
      ++novas;
      return Nada{};
    }
    return executar(atualizacao, t);
  }

  Resultado<Nada> gravar(const Cursor& c) {
    auto cursor = Instrucao::preparar(db, kGravarCursor);
    if (!cursor) return cursor.erro();
    cursor->ligar(1, c.arquivo);
    cursor->ligar(2, c.offset);
    cursor->ligar(3, c.tamanho);
    cursor->ligar(4, c.mtime);
    cursor->ligar(5, c.contexto);
    return cursor->executar();
  }

  // Ends the transaction on its first failure, and remembers why.
  Erro falhou(Erro e) {
    falha = e;
    insercao.reiniciar();
    atualizacao.reiniciar();
    transacao.reset();
    return e;
  }
};

GravacaoTokens::GravacaoTokens(std::unique_ptr<Impl> impl) noexcept : impl_(std::move(impl)) {}
GravacaoTokens::GravacaoTokens(GravacaoTokens&&) noexcept = default;
GravacaoTokens& GravacaoTokens::operator=(GravacaoTokens&&) noexcept = default;
GravacaoTokens::~GravacaoTokens() = default;

Resultado<Nada> GravacaoTokens::gravar(const std::vector<TokenLinha>& tokens) {
  if (impl_->falha) return *impl_->falha;
  for (const TokenLinha& t : tokens) {
    if (auto r = impl_->gravar(t); !r) return impl_->falhou(r.erro());
  }
  return Nada{};
}

Resultado<std::uint64_t> GravacaoTokens::confirmar(const std::vector<Cursor>& cursores) {
  if (impl_->falha) return *impl_->falha;
  for (const Cursor& c : cursores) {
    if (auto r = impl_->gravar(c); !r) return impl_->falhou(r.erro());
  }
  impl_->insercao.reiniciar();
  impl_->atualizacao.reiniciar();
  if (auto r = impl_->transacao->confirmar(); !r) return impl_->falhou(r.erro());
  impl_->falha = Erro{"transação já encerrada", {}, SQLITE_MISUSE};
  return impl_->novas;
}

Resultado<GravacaoTokens> Store::tokens_iniciar() {
  auto transacao = sqlite::Transacao::iniciar(db_.get(), "BEGIN IMMEDIATE");
  if (!transacao) return transacao.erro();
  auto insercao = Instrucao::preparar(db_.get(), kInsercao);
  if (!insercao) return insercao.erro();
  auto atualizacao = Instrucao::preparar(db_.get(), kAtualizacao);
  if (!atualizacao) return atualizacao.erro();
  return GravacaoTokens(std::make_unique<GravacaoTokens::Impl>(
      db_.get(), std::move(transacao).valor(), std::move(insercao).valor(), std::move(atualizacao).valor()));
}

Resultado<std::uint64_t> Store::tokens_gravar(const std::vector<TokenLinha>& tokens,
                                              const std::vector<Cursor>& cursores) {
  auto gravacao = tokens_iniciar();
  if (!gravacao) return gravacao.erro();
  if (auto r = gravacao->gravar(tokens); !r) return r.erro();
  return gravacao->confirmar(cursores);
}

Resultado<std::vector<TokenLinha>> Store::tokens_entre(std::int64_t inicio, std::int64_t fim) {
  auto consulta =
      Instrucao::preparar(db_.get(),
                          "SELECT chave, fonte, provedor, modelo, cwd, quando, entrada, saida, "
                          "cache_lido, cache_escrito, custo_informado FROM uso_token WHERE quando >= ?1 "
                          "AND quando <= ?2");
  if (!consulta) return consulta.erro();
  consulta->ligar(1, inicio);
  consulta->ligar(2, fim);
  return sqlite::todas(*consulta, row_to_token);
}

}  // namespace zn
