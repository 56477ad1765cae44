// The shared SQLite database: schema, migrations, seeds and the usage tables.
//
// A Store owns exactly one connection, opened without SQLite's internal mutex:
// every call must come from one thread at a time, under the owner's lock.
// Every operation returns its value or an Erro carrying SQLite's (or the
// operating system's) message and code, and never retries by itself; the
// connection's 5000 ms busy timeout applies to every statement.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "zn/resultado.hpp"

struct sqlite3;

namespace zn {

// One row of uso_leitura.
struct UsoLinha {
  std::string provedor;
  std::string janela;
  std::string rotulo;
  double usado_pct = 0;
  std::optional<std::int64_t> reinicia_em;
  std::uint32_t duracao_min = 0;
  std::int64_t lido_em = 0;

  bool operator==(const UsoLinha&) const = default;
};

// One row of uso_token.
struct TokenLinha {
  std::string chave;
  std::string fonte;
  std::string provedor;
  std::string modelo;
  std::string cwd;
  std::int64_t quando = 0;  // Unix milliseconds
  std::int64_t entrada = 0;
  std::int64_t saida = 0;
  std::int64_t cache_lido = 0;
  std::int64_t cache_escrito = 0;
  std::optional<double> custo_informado;

  bool operator==(const TokenLinha&) const = default;
};

// One row of uso_cursor.
struct Cursor {
  std::string arquivo;
  std::int64_t offset = 0;
  std::int64_t tamanho = 0;
  std::int64_t mtime = 0;  // Unix milliseconds
  std::optional<std::string> contexto;

  bool operator==(const Cursor&) const = default;
};

// One row of uso_historico's result.
struct PontoHistorico {
  std::int64_t lido_em = 0;
  double usado_pct = 0;
  std::optional<std::int64_t> reinicia_em;

  bool operator==(const PontoHistorico&) const = default;
};

// One sent-alert mark of uso_aviso; a stored -1 reads back as no reset time.
struct AvisoGravado {
  std::string provedor;
  std::string janela;
  std::string limite;
  std::optional<std::int64_t> reinicia_em;

  bool operator==(const AvisoGravado&) const = default;
};

// Token counts of one or more uso_token rows.
struct ContagemTokens {
  std::int64_t entrada = 0;
  std::int64_t saida = 0;
  std::int64_t cache_escrito = 0;
  std::int64_t cache_lido = 0;

  std::int64_t total() const noexcept { return entrada + saida + cache_escrito + cache_lido; }
  ContagemTokens& operator+=(const ContagemTokens& o) noexcept {
    entrada += o.entrada;
    saida += o.saida;
    cache_escrito += o.cache_escrito;
    cache_lido += o.cache_lido;
    return *this;
  }
  bool operator==(const ContagemTokens&) const = default;
};

// What tokens_somados sums over: rows with inicio <= quando <= fim (Unix
// milliseconds; without both bounds every row), of the given sources (empty:
// every source). `cortes` are the ascending starts of the periods: a row
// belongs to the period of the last cut at or before its quando, and to
// period 0 when there is none.
struct ConsultaSomas {
  std::optional<std::int64_t> inicio;
  std::optional<std::int64_t> fim;
  std::vector<std::int64_t> cortes;
  std::vector<std::string> fontes;
  bool por_pasta = false;  // also split by cwd
};

// The sums of one period, source, model and (when asked) folder.
struct SomaTokens {
  std::size_t periodo = 0;
  std::string fonte;
  std::string modelo;
  std::string cwd;  // empty unless split by folder
  std::int64_t linhas = 0;
  ContagemTokens tokens;
  // The rows without a reported cost, whose cost comes from a price list.
  std::int64_t linhas_sem_custo = 0;
  ContagemTokens sem_custo;
  double custo_informado = 0;  // sum over the rows that carry one

  bool operator==(const SomaTokens&) const = default;
};

// One row of preco_modelo: US dollars per million tokens.
struct PrecoModelo {
  std::string modelo;
  double entrada = 0;
  double saida = 0;
  double cache_lido = 0;
  double cache_escrito = 0;

  bool operator==(const PrecoModelo&) const = default;
};

class Store {
 public:
  // Creates the parent folders and the file when missing, then brings the
  // schema up to date, repairs verbatim project paths and seeds defaults.
  // No partially initialised Store is ever returned.
  static Resultado<Store> open(const std::string& caminho);
  // The same over SQLite's in-memory database; vanishes when dropped.
  static Resultado<Store> open_in_memory();

  Store(Store&&) noexcept;
  Store& operator=(Store&&) noexcept;
  ~Store();

  // Readings: one transaction (BEGIN IMMEDIATE) for the whole list.
  Resultado<Nada> uso_gravar(const std::vector<UsoLinha>& linhas);
  // The newest row of every (provedor, janela), ties to the row written last,
  // ordered by provedor then janela.
  Resultado<std::vector<UsoLinha>> uso_ultimas();
  // One window's rows read at or after `desde`, oldest first; with `ultimos`
  // above 0, only that many of the newest (still oldest first), read
  // without walking the rest.
  Resultado<std::vector<PontoHistorico>> uso_historico(const std::string& provedor, const std::string& janela,
                                                       std::int64_t desde, std::size_t ultimos = 0);
  // Deletes readings with lido_em < corte; returns how many went.
  Resultado<std::int64_t> uso_podar(std::int64_t corte);

  // Sent alerts.
  Resultado<std::vector<AvisoGravado>> uso_avisos();
  Resultado<Nada> uso_marcar_aviso(const std::string& provedor, const std::string& janela,
                                   const std::string& limite, std::optional<std::int64_t> reinicia_em,
                                   std::int64_t avisado_em);

  // Last plan name seen per provider.
  Resultado<Nada> uso_plano_salvar(const std::string& provedor, const std::string& plano,
                                   std::int64_t lido_em);

  // Token ingestion: the cursor of one source (none when never written), and
  // one transaction writing token rows and cursors; returns how many token
  // keys did not exist before the call.
  Resultado<std::optional<Cursor>> cursor(const std::string& arquivo);
  // cursor() for many sources, in the order given, with one prepared
  // statement; fails as a whole when any of them would.
  Resultado<std::vector<std::optional<Cursor>>> cursores(const std::vector<std::string>& arquivos);
  Resultado<std::uint64_t> tokens_gravar(const std::vector<TokenLinha>& tokens,
                                         const std::vector<Cursor>& cursores);
  // Token rows with inicio <= quando <= fim (milliseconds), in no defined order.
  Resultado<std::vector<TokenLinha>> tokens_entre(std::int64_t inicio, std::int64_t fim);

  // Token rows summed as `consulta` says, one read over the quando index (a
  // plain scan when the range is unbounded), ordered by period, source,
  // model and folder. Values are read as SQL's SUM reads them: NULL counts
  // as nothing (an empty text for the names).
  Resultado<std::vector<SomaTokens>> tokens_somados(const ConsultaSomas& consulta);
  // The earliest and latest quando stored; none when uso_token is empty.
  Resultado<std::optional<std::pair<std::int64_t, std::int64_t>>> tokens_extremos();
  // The whole price list, in no defined order.
  Resultado<std::vector<PrecoModelo>> precos();

 private:
  struct Fechar {
    void operator()(sqlite3* db) const noexcept;
  };
  explicit Store(std::unique_ptr<sqlite3, Fechar> db) noexcept;

  std::unique_ptr<sqlite3, Fechar> db_;
};

// The main application's saved settings text: the first row of
// "SELECT value FROM app_state WHERE key = 'settings'" in the database at
// `caminho`, opened read-only and never created. None when the file is
// missing or unreadable or holds no such row.
std::optional<std::string> ler_configuracao_app(const std::string& caminho);

}  // namespace zn
