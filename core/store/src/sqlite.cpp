/*
 * Wraps the SQLite C API as values rather than return codes: Instrucao owns one prepared
 * statement, keeps the first failed bind and reports it at the next passo(), Colunas reads the
 * current row with strict storage-class checks and keeps the first mismatch, and Transacao opens
 * with a caller-given BEGIN and rolls back unless confirmar() commits. Every failure is turned
 * into an Erro by erro_de, which reads the connection's latest message and extended code, so it
 * has to run right after the call that failed, before anything else touches the connection.
 */
#include "sqlite.hpp"

#include <limits>
#include <utility>

namespace zn::sqlite {
namespace {

// SQLITE_NULL and any code not listed all fall to "NULL".
const char* nome_do_tipo(int tipo) {
  switch (tipo) {
    case SQLITE_INTEGER:
      return "INTEGER";
    case SQLITE_FLOAT:
      return "REAL";
    case SQLITE_TEXT:
      return "TEXT";
    case SQLITE_BLOB:
      return "BLOB";
    default:
      return "NULL";
  }
}

// sqlite3_column_name can return null, so the column's index stands in for its name.
std::string nome_da_coluna(sqlite3_stmt* stmt, int c) {
  const char* nome = sqlite3_column_name(stmt, c);
  return nome ? nome : std::to_string(c);
}

}  // namespace

// Reads whatever error the connection holds now; any later call on the same connection may replace
// it.
Erro erro_de(sqlite3* db) {
  return Erro{sqlite3_errmsg(db), {}, sqlite3_extended_errcode(db)};
}

Resultado<Nada> executar(sqlite3* db, const char* sql) {
  // The error-message argument is left null because erro_de reads the same message from the
  // connection.
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return erro_de(db);
  return Nada{};
}

Resultado<Instrucao> Instrucao::preparar(sqlite3* db, std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  // The explicit byte length means the view need not end in a NUL; only the first statement in the
  // text is compiled and any tail is ignored.
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return erro_de(db);
  }
  return Instrucao(db, stmt);
}

// The source is left with a null statement, so its destructor finalises nothing.
Instrucao::Instrucao(Instrucao&& outra) noexcept
    : db_(outra.db_),
      stmt_(std::exchange(outra.stmt_, nullptr)),
      erro_ligacao_(std::move(outra.erro_ligacao_)) {}

// The current statement is finalised before it is replaced.
Instrucao& Instrucao::operator=(Instrucao&& outra) noexcept {
  if (this != &outra) {
    sqlite3_finalize(stmt_);
    db_ = outra.db_;
    stmt_ = std::exchange(outra.stmt_, nullptr);
    erro_ligacao_ = std::move(outra.erro_ligacao_);
  }
  return *this;
}

Instrucao::~Instrucao() {
  sqlite3_finalize(stmt_);
}

// Only the first failure is kept; later binds still run but cannot overwrite it.
void Instrucao::anotar(int rc) {
  if (rc != SQLITE_OK && !erro_ligacao_) erro_ligacao_ = erro_de(db_);
}

void Instrucao::ligar(int i, std::int64_t valor) {
  anotar(sqlite3_bind_int64(stmt_, i, valor));
}

void Instrucao::ligar(int i, double valor) {
  anotar(sqlite3_bind_double(stmt_, i, valor));
}

void Instrucao::ligar(int i, std::string_view valor) {
  // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's text may change right after.
  anotar(sqlite3_bind_text64(stmt_, i, valor.data(), valor.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

void Instrucao::ligar_sem_copia(int i, std::string_view valor) {
  // SQLITE_STATIC makes SQLite keep the pointer instead of copying.
  anotar(sqlite3_bind_text64(stmt_, i, valor.data(), valor.size(), SQLITE_STATIC, SQLITE_UTF8));
}

// An empty optional binds SQL NULL.
void Instrucao::ligar(int i, const std::optional<std::int64_t>& valor) {
  if (valor) return ligar(i, *valor);
  anotar(sqlite3_bind_null(stmt_, i));
}

void Instrucao::ligar(int i, const std::optional<double>& valor) {
  if (valor) return ligar(i, *valor);
  anotar(sqlite3_bind_null(stmt_, i));
}

void Instrucao::ligar(int i, const std::optional<std::string>& valor) {
  if (valor) return ligar(i, std::string_view(*valor));
  anotar(sqlite3_bind_null(stmt_, i));
}

// A stored bind error is returned without stepping, and it keeps being returned until reiniciar()
// or recomecar() clears it.
Resultado<bool> Instrucao::passo() {
  if (erro_ligacao_) return *erro_ligacao_;
  switch (sqlite3_step(stmt_)) {
    case SQLITE_ROW:
      return true;
    case SQLITE_DONE:
      return false;
    default:
      // Every other code, for example SQLITE_BUSY or a constraint failure, becomes an error from
      // the connection.
      return erro_de(db_);
  }
}

// Steps until SQLITE_DONE, so any rows the statement yields are discarded.
Resultado<Nada> Instrucao::executar() {
  for (;;) {
    auto r = passo();
    if (!r) return r.erro();
    if (!*r) return Nada{};
  }
}

// Resetting and then clearing leaves every parameter NULL for the next run.
void Instrucao::reiniciar() noexcept {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  erro_ligacao_.reset();
}

void Instrucao::recomecar() noexcept {
  sqlite3_reset(stmt_);
  erro_ligacao_.reset();
}

// True means the value should be read. False means an error is already kept, the value is NULL in
// an optional read, or a mismatch was just recorded. For example, an INTEGER read by real()
// passes, while a REAL read by inteiro() or a TEXT read by real() becomes an error.
bool Colunas::confere(int c, int tipo, bool opcional) {
  if (erro_) return false;
  const int real = sqlite3_column_type(stmt_, c);
  if (real == tipo) return true;
  // A NULL in a non-optional read falls through and is reported as type NULL.
  if (real == SQLITE_NULL && opcional) return false;
  // Integers widen to doubles without loss of meaning.
  if (real == SQLITE_INTEGER && tipo == SQLITE_FLOAT) return true;
  erro_ = Erro{"coluna " + nome_da_coluna(stmt_, c) + ": tipo " + nome_do_tipo(real) + " onde se esperava " +
                   nome_do_tipo(tipo),
               {},
               SQLITE_MISMATCH};
  return false;
}

// A null text pointer gives an empty string.
std::string Colunas::texto(int c) {
  if (!confere(c, SQLITE_TEXT, false)) return {};
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c));
  const int n = sqlite3_column_bytes(stmt_, c);
  return p ? std::string(p, static_cast<std::size_t>(n)) : std::string();
}

std::int64_t Colunas::inteiro(int c) {
  if (!confere(c, SQLITE_INTEGER, false)) return 0;
  return sqlite3_column_int64(stmt_, c);
}

// Accepts 0 through 4294967295; for example, -1 records an out-of-range error and yields 0.
std::uint32_t Colunas::u32(int c) {
  const std::int64_t v = inteiro(c);
  // When inteiro failed, its error stays and the range check is skipped.
  if (erro_) return 0;
  if (v < 0 || v > std::numeric_limits<std::uint32_t>::max()) {
    erro_ = Erro{"coluna " + nome_da_coluna(stmt_, c) + ": valor " + std::to_string(v) + " fora do intervalo",
                 {},
                 SQLITE_MISMATCH};
    return 0;
  }
  return static_cast<std::uint32_t>(v);
}

double Colunas::real(int c) {
  if (!confere(c, SQLITE_FLOAT, false)) return 0;
  return sqlite3_column_double(stmt_, c);
}

std::optional<std::string> Colunas::texto_opcional(int c) {
  if (!confere(c, SQLITE_TEXT, true)) return std::nullopt;
  return texto(c);
}

std::optional<std::int64_t> Colunas::inteiro_opcional(int c) {
  if (!confere(c, SQLITE_INTEGER, true)) return std::nullopt;
  return sqlite3_column_int64(stmt_, c);
}

std::optional<double> Colunas::real_opcional(int c) {
  if (!confere(c, SQLITE_FLOAT, true)) return std::nullopt;
  return sqlite3_column_double(stmt_, c);
}

// Runs `inicio` as given, so its text decides the kind of lock.
Resultado<Transacao> Transacao::iniciar(sqlite3* db, const char* inicio) {
  if (auto r = executar(db, inicio); !r) return r.erro();
  return Transacao(db);
}

// The source's null db_ makes its destructor a no-op.
Transacao::Transacao(Transacao&& outra) noexcept : db_(std::exchange(outra.db_, nullptr)) {}

Transacao::~Transacao() {
  desfazer();
}

void Transacao::desfazer() noexcept {
  // A failed statement may already have ended the transaction; a failure of
  // the rollback itself leaves nothing better to do.
  if (db_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  // Clearing db_ makes a second desfazer() or a later confirmar() harmless.
  db_ = nullptr;
}

Resultado<Nada> Transacao::confirmar() {
  // A transaction already committed or rolled back reports SQLITE_MISUSE.
  if (!db_) return Erro{"transação já encerrada", {}, SQLITE_MISUSE};
  auto r = executar(db_, "COMMIT");
  if (r) {
    db_ = nullptr;
    return r;
  }
  // A failed COMMIT, such as SQLITE_BUSY, can leave the transaction open; it is rolled back here,
  // and the COMMIT's error is the one returned.
  desfazer();
  return r;
}

}  // namespace zn::sqlite
