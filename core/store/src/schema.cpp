#include <string_view>

#include "inicializacao.hpp"
#include "sqlite.hpp"

namespace zn::store_interno {
namespace {

// The whole file's schema, the main application's tables included, so that
// whichever program opens a new file first creates all of it. Columns added
// later live in the migrations, never here.
constexpr const char* kSchema = R"(PRAGMA busy_timeout = 5000;
PRAGMA journal_mode = WAL;
CREATE TABLE IF NOT EXISTS project (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  path TEXT NOT NULL UNIQUE,
  last_opened INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS layout (
  project_id INTEGER PRIMARY KEY REFERENCES project(id),
  json TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS scrollback (
  pane TEXT PRIMARY KEY,
  bytes BLOB NOT NULL
);
CREATE TABLE IF NOT EXISTS scrollback_size (
  pane TEXT PRIMARY KEY,
  cols INTEGER NOT NULL,
  rows INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS open_tab (
  project_id INTEGER PRIMARY KEY,
  position INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS app_state (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS pane_session (
  pane TEXT PRIMARY KEY,
  agent TEXT NOT NULL,
  session TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS mission (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  project_id INTEGER NOT NULL,
  pedido TEXT NOT NULL,
  estado TEXT NOT NULL,
  agente_maestro TEXT NOT NULL,
  painel_maestro TEXT,
  base_commit TEXT,
  base_branch TEXT,
  criada_em INTEGER NOT NULL,
  aba_aberta INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS task (
  mission_id INTEGER NOT NULL,
  id INTEGER NOT NULL,
  ordem INTEGER NOT NULL,
  titulo TEXT NOT NULL,
  descricao TEXT NOT NULL,
  agente TEXT NOT NULL,
  depende_de TEXT NOT NULL,
  area TEXT NOT NULL,
  aceite TEXT,
  estado TEXT NOT NULL,
  branch TEXT,
  worktree TEXT,
  painel TEXT,
  resumo TEXT,
  motivo TEXT,
  commits TEXT NOT NULL,
  PRIMARY KEY (mission_id, id)
);
CREATE TABLE IF NOT EXISTS uso_leitura (
  provedor TEXT NOT NULL,
  janela TEXT NOT NULL,
  rotulo TEXT NOT NULL,
  usado_pct REAL NOT NULL,
  reinicia_em INTEGER,
  duracao_min INTEGER NOT NULL,
  origem TEXT NOT NULL DEFAULT 'oficial',
  lido_em INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS uso_leitura_recente ON uso_leitura (provedor, janela, lido_em);
CREATE TABLE IF NOT EXISTS uso_aviso (
  provedor TEXT NOT NULL,
  janela TEXT NOT NULL,
  limite TEXT NOT NULL,
  reinicia_em INTEGER NOT NULL DEFAULT -1,
  avisado_em INTEGER NOT NULL,
  PRIMARY KEY (provedor, janela, limite, reinicia_em)
);
CREATE TABLE IF NOT EXISTS uso_token (
  chave TEXT PRIMARY KEY,
  fonte TEXT NOT NULL,
  provedor TEXT NOT NULL,
  modelo TEXT NOT NULL,
  cwd TEXT NOT NULL,
  quando INTEGER NOT NULL,
  entrada INTEGER NOT NULL,
  saida INTEGER NOT NULL,
  cache_lido INTEGER NOT NULL,
  cache_escrito INTEGER NOT NULL,
  custo_informado REAL
);
CREATE INDEX IF NOT EXISTS uso_token_quando ON uso_token (quando);
CREATE INDEX IF NOT EXISTS uso_token_cwd ON uso_token (cwd);
CREATE TABLE IF NOT EXISTS uso_cursor (
  arquivo TEXT PRIMARY KEY,
  offset INTEGER NOT NULL,
  tamanho INTEGER NOT NULL,
  mtime INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS preco_modelo (
  modelo TEXT PRIMARY KEY,
  entrada REAL NOT NULL,
  saida REAL NOT NULL,
  cache_lido REAL NOT NULL,
  cache_escrito REAL NOT NULL,
  atualizado_em INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS uso_config (
  provedor TEXT PRIMARY KEY,
  cobranca TEXT NOT NULL,
  mensalidade REAL,
  limite_maestro REAL NOT NULL
);
CREATE TABLE IF NOT EXISTS project_time (
  project_id INTEGER NOT NULL,
  dia TEXT NOT NULL,
  segundos INTEGER NOT NULL,
  PRIMARY KEY (project_id, dia)
);
CREATE TABLE IF NOT EXISTS uso_plano (
  provedor TEXT PRIMARY KEY,
  plano TEXT NOT NULL,
  lido_em INTEGER NOT NULL
);
)";

// In WAL mode, NORMAL syncs the log at checkpoints instead of at every
// commit. The file stays consistent whatever happens, and a crash of this
// process loses no commit (it sits in the system's cache); only a crash of
// the system or a power cut can lose the last commits, each one whole. Token
// rows lose nothing by it: a file's rows and its cursor commit together, so a
// lost commit takes its cursor back with it and the next run reads those
// lines of the log again. A lost reading is taken again at the next refresh,
// and a lost alert mark at worst sends its alert once more. Outside WAL (an
// in-memory database, a file where WAL cannot be used) the default stays:
// there NORMAL could leave a corrupt file after a power cut.
Resultado<Nada> sincronia_normal(sqlite3* db) {
  auto modo = sqlite::Instrucao::preparar(db, "PRAGMA journal_mode");
  if (!modo) return modo.erro();
  const auto linha = modo->passo();
  if (!linha) return linha.erro();
  const auto* texto = *linha ? sqlite3_column_text(modo->get(), 0) : nullptr;
  if (texto == nullptr || std::string_view(reinterpret_cast<const char*>(texto)) != "wal") return Nada{};
  return sqlite::executar(db, "PRAGMA synchronous = NORMAL");
}

}  // namespace

Resultado<Nada> criar_schema(sqlite3* db) {
  if (auto r = sqlite::executar(db, kSchema); !r) return r;
  return sincronia_normal(db);
}

}  // namespace zn::store_interno
