// Thin RAII layer over the SQLite C API, private to the store: statements,
// transactions, strict column reading and errors as values.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "zn/resultado.hpp"

namespace zn::sqlite {

// The connection's last error: SQLite's message and extended result code.
Erro erro_de(sqlite3* db);

// Runs one or more statements that return nothing of interest.
Resultado<Nada> executar(sqlite3* db, const char* sql);

// A prepared statement, finalised on destruction.
class Instrucao {
 public:
  static Resultado<Instrucao> preparar(sqlite3* db, std::string_view sql);

  Instrucao(Instrucao&& outra) noexcept;
  Instrucao& operator=(Instrucao&& outra) noexcept;
  Instrucao(const Instrucao&) = delete;
  Instrucao& operator=(const Instrucao&) = delete;
  ~Instrucao();

  // Parameters are numbered from 1. A failed bind is kept and reported by
  // the next passo(), so call sites bind without checking each one.
  void ligar(int i, std::int64_t valor);
  void ligar(int i, double valor);
  void ligar(int i, std::string_view valor);
  void ligar(int i, const std::string& valor) { ligar(i, std::string_view(valor)); }
  void ligar(int i, const std::optional<std::int64_t>& valor);
  void ligar(int i, const std::optional<double>& valor);
  void ligar(int i, const std::optional<std::string>& valor);
  // Binds the text itself, not a copy: it must stay alive and unchanged until
  // the statement is reset.
  void ligar_sem_copia(int i, std::string_view valor);

  // true when a row is ready, false when the statement is done.
  Resultado<bool> passo();
  // Runs a statement that returns no rows to the end.
  Resultado<Nada> executar();
  // Ready to run again with new bindings.
  void reiniciar() noexcept;
  // Ready to run again, each parameter keeping its binding (for a caller that
  // binds every parameter anew anyway).
  void recomecar() noexcept;

  sqlite3_stmt* get() const noexcept { return stmt_; }

 private:
  Instrucao(sqlite3* db, sqlite3_stmt* stmt) noexcept : db_(db), stmt_(stmt) {}
  void anotar(int rc);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  std::optional<Erro> erro_ligacao_;
};

// Reads the columns of the current row with strict types: a NULL in a
// non-optional column or a value of another storage class is an error. The
// first error is kept and later reads return placeholders, so a whole row can
// be read in one expression and checked once.
class Colunas {
 public:
  explicit Colunas(const Instrucao& instrucao) noexcept : stmt_(instrucao.get()) {}

  std::string texto(int c);
  std::int64_t inteiro(int c);
  std::uint32_t u32(int c);
  double real(int c);
  std::optional<std::string> texto_opcional(int c);
  std::optional<std::int64_t> inteiro_opcional(int c);
  std::optional<double> real_opcional(int c);

  const std::optional<Erro>& erro() const noexcept { return erro_; }

 private:
  bool confere(int c, int tipo, bool opcional);

  sqlite3_stmt* stmt_;
  std::optional<Erro> erro_;
};

// Every row of `consulta`, each turned into a value by `mapear(Colunas&)`.
// A row that does not map fails the whole query.
template <class Mapear>
auto todas(Instrucao& consulta, Mapear mapear)
    -> Resultado<std::vector<std::invoke_result_t<Mapear&, Colunas&>>> {
  std::vector<std::invoke_result_t<Mapear&, Colunas&>> linhas;
  for (;;) {
    auto linha = consulta.passo();
    if (!linha) return linha.erro();
    if (!*linha) return linhas;
    Colunas c(consulta);
    auto valor = mapear(c);
    if (c.erro()) return *c.erro();
    linhas.push_back(std::move(valor));
  }
}

// The same, except that a row that does not map is passed over: `ignorar`
// gets its error and the query goes on. For tables other programs write too.
template <class Mapear, class Ignorar>
auto todas_exceto_invalidas(Instrucao& consulta, Mapear mapear, Ignorar ignorar)
    -> Resultado<std::vector<std::invoke_result_t<Mapear&, Colunas&>>> {
  std::vector<std::invoke_result_t<Mapear&, Colunas&>> linhas;
  for (;;) {
    auto linha = consulta.passo();
    if (!linha) return linha.erro();
    if (!*linha) return linhas;
    Colunas c(consulta);
    auto valor = mapear(c);
    if (c.erro()) {
      ignorar(*c.erro());
      continue;
    }
    linhas.push_back(std::move(valor));
  }
}

// A transaction rolled back on destruction unless committed.
class Transacao {
 public:
  // `inicio` is "BEGIN IMMEDIATE" or "BEGIN DEFERRED".
  static Resultado<Transacao> iniciar(sqlite3* db, const char* inicio);

  Transacao(Transacao&& outra) noexcept;
  Transacao& operator=(Transacao&&) = delete;
  Transacao(const Transacao&) = delete;
  Transacao& operator=(const Transacao&) = delete;
  ~Transacao();

  // COMMIT; when it fails the transaction is rolled back and its error returned.
  Resultado<Nada> confirmar();

 private:
  explicit Transacao(sqlite3* db) noexcept : db_(db) {}
  void desfazer() noexcept;

  sqlite3* db_;
};

}  // namespace zn::sqlite
