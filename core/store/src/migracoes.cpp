/*
 * Brings older database files up to the current columns. For each table it reads the existing
 * column names, then runs the ALTER TABLE of each listed column that is absent, stopping at the
 * first failure. Column presence decides, not a version number, so running it on an up-to-date
 * file changes nothing.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "inicializacao.hpp"
#include "sqlite.hpp"

namespace zn::store_interno {
namespace {

struct Coluna {
  const char* nome;
  const char* alteracao;
};

Resultado<std::vector<std::string>> nomes_de_colunas(sqlite3* db, const char* consulta, int coluna) {
  auto instrucao = sqlite::Instrucao::preparar(db, consulta);
  if (!instrucao) return instrucao.erro();
  return sqlite::todas(*instrucao, [coluna](sqlite::Colunas& c) { return c.texto(coluna); });
}

// Adds each listed column that the table's name list lacks, in list order.
template <std::size_t N>
Resultado<Nada> completar(sqlite3* db, const char* consulta, int coluna, const Coluna (&faltantes)[N]) {
  const auto nomes = nomes_de_colunas(db, consulta, coluna);
  if (!nomes) return nomes.erro();
  for (const auto& c : faltantes) {
    // The name must match exactly, with case counting.
    if (std::find(nomes->begin(), nomes->end(), c.nome) != nomes->end()) continue;
    if (auto r = sqlite::executar(db, c.alteracao); !r) return r;
  }
  return Nada{};
}

constexpr Coluna kProject[] = {{"nickname", "ALTER TABLE project ADD COLUMN nickname TEXT"}};
constexpr Coluna kMission[] = {
    {"erro", "ALTER TABLE mission ADD COLUMN erro TEXT;"},
    {"aviso", "ALTER TABLE mission ADD COLUMN aviso TEXT;"},
    {"dados", "ALTER TABLE mission ADD COLUMN dados TEXT;"},
    {"anexos", "ALTER TABLE mission ADD COLUMN anexos TEXT;"},
    {"aceite_final", "ALTER TABLE mission ADD COLUMN aceite_final TEXT;"},
};
// uso_liberado carries DEFAULT 0 because SQLite cannot add a NOT NULL column without a non-null
// default.
constexpr Coluna kTask[] = {
    {"dados", "ALTER TABLE task ADD COLUMN dados TEXT;"},
    {"pausa_uso", "ALTER TABLE task ADD COLUMN pausa_uso TEXT;"},
    {"uso_liberado", "ALTER TABLE task ADD COLUMN uso_liberado INTEGER NOT NULL DEFAULT 0;"},
};
constexpr Coluna kUsoCursor[] = {{"contexto", "ALTER TABLE uso_cursor ADD COLUMN contexto TEXT;"}};

}  // namespace

Resultado<Nada> migrate(sqlite3* db) {
  if (auto r = completar(db, "PRAGMA table_info(project)", 1, kProject); !r) return r;
  if (auto r = completar(db, "SELECT name FROM pragma_table_info('mission')", 0, kMission); !r) return r;
  if (auto r = completar(db, "SELECT name FROM pragma_table_info('task')", 0, kTask); !r) return r;
  return completar(db, "SELECT name FROM pragma_table_info('uso_cursor')", 0, kUsoCursor);
}

}  // namespace zn::store_interno
