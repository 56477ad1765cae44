// Token sums for reports, and the price list.
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "sqlite.hpp"
#include "zn/store.hpp"

namespace zn {

using sqlite::Instrucao;

namespace {

constexpr const char* kColunas =
    "SELECT quando, fonte, modelo, cwd, entrada, saida, cache_escrito, cache_lido, custo_informado "
    "FROM uso_token";
constexpr const char* kNoIntervalo =
    "SELECT quando, fonte, modelo, cwd, entrada, saida, cache_escrito, cache_lido, custo_informado "
    "FROM uso_token WHERE quando >= ?1 AND quando <= ?2";

// The view points into SQLite's buffer for the current row and is valid only until the next step;
// a NULL column gives an empty view.
std::string_view texto(sqlite3_stmt* st, int c) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
  return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(st, c))) : std::string_view();
}

// `cortes` must be sorted ascending. The result is the index of the last cut not after `quando`;
// anything before the first cut, or any time when `cortes` is empty, lands in 0. With cuts {100,
// 200}: 150 gives 0, 250 gives 1, and 50 also gives 0.
std::size_t periodo_de(const std::vector<std::int64_t>& cortes, std::int64_t quando) {
  const auto depois = std::upper_bound(cortes.begin(), cortes.end(), quando);
  return depois == cortes.begin() ? 0 : static_cast<std::size_t>(depois - cortes.begin() - 1);
}

// Sums rows into groups as they stream out of SQLite. SQLite's own GROUP BY
// sorts every row first, which costs several times the read itself on a
// million rows; consecutive rows mostly share their group, so the last group
// is kept at hand and the hash map is seldom consulted.
class Somador {
 public:
  explicit Somador(bool por_pasta) : por_pasta_(por_pasta) {}

  SomaTokens& grupo(std::size_t periodo, std::string_view fonte, std::string_view modelo,
                    std::string_view cwd) {
    // Without grouping by folder, every cwd collapses into one empty value, so those rows share a
    // group.
    if (!por_pasta_) cwd = {};
    if (ultimo_ && ultimo_->periodo == periodo && ultimo_->fonte == fonte && ultimo_->modelo == modelo &&
        ultimo_->cwd == cwd) {
      return *ultimo_;
    }
    // Each part is prefixed by its length, so ("ab", "c") and ("a", "bc") build different keys.
    // The raw bytes of the integers are used because the key never leaves this process.
    chave_.clear();
    chave_.append(reinterpret_cast<const char*>(&periodo), sizeof periodo);
    for (const std::string_view parte : {fonte, modelo, cwd}) {
      const std::size_t n = parte.size();
      chave_.append(reinterpret_cast<const char*>(&n), sizeof n);
      chave_.append(parte);
    }
    auto [it, novo] = grupos_.try_emplace(chave_);
    // Only a new group gets its identity fields; an existing one keeps the values it got first.
    if (novo) {
      it->second.periodo = periodo;
      it->second.fonte = fonte;
      it->second.modelo = modelo;
      it->second.cwd = cwd;
    }
    ultimo_ = &it->second;
    return it->second;
  }

  // Callable only on an rvalue, because the sums are moved out and the Somador is spent.
  std::vector<SomaTokens> resultado() && {
    std::vector<SomaTokens> r;
    r.reserve(grupos_.size());
    for (auto& [chave, soma] : grupos_)
      r.push_back(std::move(soma));
    // The hash map's order is unspecified, so sorting by period, source, model and folder gives
    // callers a stable order.
    std::sort(r.begin(), r.end(), [](const SomaTokens& a, const SomaTokens& b) {
      return std::tie(a.periodo, a.fonte, a.modelo, a.cwd) < std::tie(b.periodo, b.fonte, b.modelo, b.cwd);
    });
    return r;
  }

 private:
  bool por_pasta_;
  std::string chave_;
  std::unordered_map<std::string, SomaTokens> grupos_;  // node-based: ultimo_ stays valid
  SomaTokens* ultimo_ = nullptr;
};

}  // namespace

// When neither bound is given, the unfiltered statement runs. A one-sided range fills the missing
// bound with INT64_MIN or INT64_MAX, so one statement covers both cases.
Resultado<std::vector<SomaTokens>> Store::tokens_somados(const ConsultaSomas& q) {
  const bool limitada = q.inicio || q.fim;
  auto consulta = Instrucao::preparar(db_.get(), limitada ? kNoIntervalo : kColunas);
  if (!consulta) return consulta.erro();
  if (limitada) {
    consulta->ligar(1, q.inicio.value_or(INT64_MIN));
    consulta->ligar(2, q.fim.value_or(INT64_MAX));
  }
  Somador somador(q.por_pasta);
  for (;;) {
    const auto linha = consulta->passo();
    if (!linha) return linha.erro();
    if (!*linha) break;
    // Read as SQL's own SUM would read them, without a type check per
    // value: a NULL counts as nothing and a stray text converts. The checks
    // would cost a third of the whole pass.
    sqlite3_stmt* st = consulta->get();
    const std::int64_t quando = sqlite3_column_int64(st, 0);
    const std::string_view fonte = texto(st, 1);
    const std::string_view modelo = texto(st, 2);
    // Column 3 is only read when folders are part of the group.
    const std::string_view cwd = q.por_pasta ? texto(st, 3) : std::string_view();
    const ContagemTokens tokens{sqlite3_column_int64(st, 4), sqlite3_column_int64(st, 5),
                                sqlite3_column_int64(st, 6), sqlite3_column_int64(st, 7)};
    const bool tem_custo = sqlite3_column_type(st, 8) != SQLITE_NULL;
    // The source filter runs here rather than in SQL, and an empty list keeps every source.
    if (!q.fontes.empty() && std::find(q.fontes.begin(), q.fontes.end(), fonte) == q.fontes.end()) continue;

    SomaTokens& g = somador.grupo(periodo_de(q.cortes, quando), fonte, modelo, cwd);
    ++g.linhas;
    g.tokens += tokens;
    // A row with a NULL cost adds its tokens to sem_custo as well as to the total, so uncosted
    // usage can be told apart.
    if (tem_custo) {
      g.custo_informado += sqlite3_column_double(st, 8);
    } else {
      ++g.linhas_sem_custo;
      g.sem_custo += tokens;
    }
  }
  return std::move(somador).resultado();
}

// MIN and MAX over an empty table still return one row, made of NULLs, which becomes an empty
// optional.
Resultado<std::optional<std::pair<std::int64_t, std::int64_t>>> Store::tokens_extremos() {
  using Extremos = std::optional<std::pair<std::int64_t, std::int64_t>>;
  auto consulta = Instrucao::preparar(db_.get(), "SELECT MIN(quando), MAX(quando) FROM uso_token");
  if (!consulta) return consulta.erro();
  const auto linha = consulta->passo();
  if (!linha) return linha.erro();
  sqlite::Colunas c(*consulta);
  const auto menor = c.inteiro_opcional(0);
  const auto maior = c.inteiro_opcional(1);
  // A non-integer quando shows up here as a type error.
  if (c.erro()) return *c.erro();
  if (!menor || !maior) return Extremos();
  return Extremos(std::pair(*menor, *maior));
}

Resultado<std::vector<PrecoModelo>> Store::precos() {
  auto consulta = Instrucao::preparar(
      db_.get(), "SELECT modelo, entrada, saida, cache_lido, cache_escrito FROM preco_modelo");
  if (!consulta) return consulta.erro();
  // Any row with a NULL or text price fails the whole list; integer prices are read as doubles.
  return sqlite::todas(*consulta, [](sqlite::Colunas& c) {
    return PrecoModelo{c.texto(0), c.real(1), c.real(2), c.real(3), c.real(4)};
  });
}

}  // namespace zn
