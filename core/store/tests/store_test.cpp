// Opening the database file: schema, migrations, seeds and open failures.
#include "zn/store.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <map>

#include "apoio.hpp"

namespace zn {
namespace {

using teste::Bruto;
using teste::Linhas;
using teste::PastaTemp;

// Reads the file as raw bytes; a missing file gives an empty string.
std::string ler_arquivo(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// One table's columns in declaration order: name, type, NN for NOT NULL,
// =default, PKn for the n-th primary key column.
std::string colunas(Bruto& db, const std::string& tabela) {
  // Example: task's first column, NOT NULL and first in the primary key, gives "mission_id INTEGER
  // NN PK1". The table name is spliced into the SQL text, so only the fixed names from these tests
  // are passed.
  return db.valor(
      "SELECT group_concat(name || ' ' || type || CASE WHEN \"notnull\" THEN ' NN' ELSE '' END || "
      "COALESCE(' =' || dflt_value, '') || CASE WHEN pk > 0 THEN ' PK' || pk ELSE '' END, ', ') "
      "FROM (SELECT * FROM pragma_table_info('" +
      tabela + "') ORDER BY cid)");
}

// Store::open creates the missing folders "a/b" and the file, then the whole schema, indexes and
// seed rows.
TEST(AbrirStore, ArquivoNovoEmPastaNovaRecebeSchemaCompletoESementes) {
  PastaTemp pasta;
  const std::string caminho = pasta / "a/b/varnel.db";
  ASSERT_TRUE(Store::open(caminho).ok());
  ASSERT_TRUE(std::filesystem::is_regular_file(caminho));

  Bruto db(caminho);
  // std::map iterates in name order, the same byte order as the ORDER BY name query below, so
  // tabelas collects the names in the order that query must return them.
  const std::map<std::string, std::string> esperado = {
      {"project", "id INTEGER PK1, name TEXT NN, path TEXT NN, last_opened INTEGER NN, nickname TEXT"},
      {"layout", "project_id INTEGER PK1, json TEXT NN"},
      {"scrollback", "pane TEXT PK1, bytes BLOB NN"},
      {"scrollback_size", "pane TEXT PK1, cols INTEGER NN, rows INTEGER NN"},
      {"open_tab", "project_id INTEGER PK1, position INTEGER NN"},
      {"app_state", "key TEXT PK1, value TEXT NN"},
      {"pane_session", "pane TEXT PK1, agent TEXT NN, session TEXT NN"},
      {"mission",
       "id INTEGER PK1, project_id INTEGER NN, pedido TEXT NN, estado TEXT NN, agente_maestro TEXT NN, "
       "painel_maestro TEXT, base_commit TEXT, base_branch TEXT, criada_em INTEGER NN, aba_aberta INTEGER "
       "NN, "
       "erro TEXT, aviso TEXT, dados TEXT, anexos TEXT, aceite_final TEXT"},
      {"task",
       "mission_id INTEGER NN PK1, id INTEGER NN PK2, ordem INTEGER NN, titulo TEXT NN, descricao TEXT NN, "
       "agente TEXT NN, depende_de TEXT NN, area TEXT NN, aceite TEXT, estado TEXT NN, branch TEXT, "
       "worktree TEXT, painel TEXT, resumo TEXT, motivo TEXT, commits TEXT NN, dados TEXT, pausa_uso TEXT, "
       "uso_liberado INTEGER NN =0"},
      {"uso_leitura",
       "provedor TEXT NN, janela TEXT NN, rotulo TEXT NN, usado_pct REAL NN, reinicia_em INTEGER, "
       "duracao_min INTEGER NN, origem TEXT NN ='oficial', lido_em INTEGER NN"},
      {"uso_aviso",
       "provedor TEXT NN PK1, janela TEXT NN PK2, limite TEXT NN PK3, reinicia_em INTEGER NN =-1 PK4, "
       "avisado_em INTEGER NN"},
      {"uso_token",
       "chave TEXT PK1, fonte TEXT NN, provedor TEXT NN, modelo TEXT NN, cwd TEXT NN, quando INTEGER NN, "
       "entrada INTEGER NN, saida INTEGER NN, cache_lido INTEGER NN, cache_escrito INTEGER NN, "
       "custo_informado REAL"},
      {"uso_cursor",
       "arquivo TEXT PK1, offset INTEGER NN, tamanho INTEGER NN, mtime INTEGER NN, contexto TEXT"},
      {"preco_modelo",
       "modelo TEXT PK1, entrada REAL NN, saida REAL NN, cache_lido REAL NN, cache_escrito REAL NN, "
       "atualizado_em INTEGER NN"},
      {"uso_config", "provedor TEXT PK1, cobranca TEXT NN, mensalidade REAL, limite_maestro REAL NN"},
      {"project_time", "project_id INTEGER NN PK1, dia TEXT NN PK2, segundos INTEGER NN"},
      {"uso_plano", "provedor TEXT PK1, plano TEXT NN, lido_em INTEGER NN"},
  };
  Linhas tabelas;
  for (const auto& [tabela, cols] : esperado) {
    tabelas.push_back({tabela});
    EXPECT_EQ(colunas(db, tabela), cols) << tabela;
  }
  // Besides the columns, this proves no extra table exists; names starting with sqlite_, such as
  // sqlite_sequence, are left out.
  EXPECT_EQ(db.linhas("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                      "ORDER BY name"),
            tabelas);
  // Only explicitly created indexes: those made for PRIMARY KEY or UNIQUE are named
  // sqlite_autoindex_ and excluded. The third column gives the indexed columns in key order.
  EXPECT_EQ(
      db.linhas("SELECT m.name, m.tbl_name, (SELECT group_concat(name, ', ') FROM "
                "pragma_index_info(m.name)) FROM sqlite_master m WHERE type = 'index' AND name NOT LIKE "
                "'sqlite_%' ORDER BY name"),
      (Linhas{{"uso_leitura_recente", "uso_leitura", "provedor, janela, lido_em"},
              {"uso_token_cwd", "uso_token", "cwd"},
              {"uso_token_quando", "uso_token", "quando"}}));
  // origin 'u' marks an index made by a UNIQUE constraint, so this checks that project.path, and
  // only it, is unique.
  EXPECT_EQ(db.valor("SELECT group_concat(ii.name) FROM pragma_index_list('project') il, "
                     "pragma_index_info(il.name) ii WHERE il.origin = 'u'"),
            "path");
  EXPECT_EQ(db.valor("SELECT \"table\" || '(' || \"to\" || ')' FROM pragma_foreign_key_list('layout')"),
            "project(id)");
  EXPECT_EQ(db.valor("SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_sequence'"),
            "1");  // AUTOINCREMENT
  // WAL mode is kept in the file, so a new connection reports it without setting it.
  EXPECT_EQ(db.valor("PRAGMA journal_mode"), "wal");

  // Rows in insertion order by rowid; REAL values read back as text such as "10.0".
  EXPECT_EQ(db.linhas("SELECT * FROM preco_modelo ORDER BY rowid"),
            (Linhas{{"claude-fable-5-1", "10.0", "50.0", "0.25", "12.5", "1790294400000"},
                    {"claude-opus-5-5", "4.0", "20.0", "0.2", "5.0", "1790294400000"},
                    {"claude-sonnet-5", "2.0", "10.0", "0.2", "2.5", "1790294400000"},
                    {"claude-haiku-4-5", "1.0", "5.0", "0.1", "1.25", "1790294400000"},
                    {"gpt-6-astra", "10.0", "50.0", "1.0", "0.0", "1790294400000"},
                    {"gpt-6-sol", "2.0", "10.0", "0.2", "0.0", "1790294400000"},
                    {"gpt-6-luna", "0.1", "0.5", "0.01", "0.0", "1790294400000"}}));
  EXPECT_EQ(db.linhas("SELECT * FROM uso_config ORDER BY rowid"),
            (Linhas{{"claude", "assinatura", "NULL", "90.0"},
                    {"codex", "assinatura", "NULL", "90.0"},
                    {"opencode", "api", "NULL", "90.0"}}));
}

// Seeding only fills what is missing: edited rows keep their edits and a deleted seed row comes
// back.
TEST(AbrirStore, ReabrirNaoDuplicaSementesNemSobrescrevePrecos) {
  PastaTemp pasta;
  const std::string caminho = pasta / "varnel.db";
  ASSERT_TRUE(Store::open(caminho).ok());
  {
    Bruto db(caminho);
    // atualizado_em = 1 is older than the seeded value, yet the row still reads 3.5 and 1 after
    // reopening, so reopening does not replace a stored price even when it is older.
    db.exec("UPDATE preco_modelo SET entrada = 3.5, atualizado_em = 1 WHERE modelo = 'claude-sonnet-5'");
    db.exec("UPDATE uso_config SET cobranca = 'api', mensalidade = 20 WHERE provedor = 'claude'");
    db.exec("DELETE FROM uso_config WHERE provedor = 'opencode'");
  }
  // The store from this open is a temporary and is already closed; segunda stays open while the
  // raw connection reads.
  ASSERT_TRUE(Store::open(caminho).ok());
  auto segunda = Store::open(caminho);  // two stores on one file, as the meter keeps them
  ASSERT_TRUE(segunda.ok()) << segunda.erro().mensagem;

  Bruto db(caminho);
  EXPECT_EQ(db.valor("SELECT count(*) FROM preco_modelo"), "7");
  EXPECT_EQ(db.valor("SELECT count(*) FROM uso_config"), "3");
  EXPECT_EQ(db.linhas("SELECT entrada, atualizado_em FROM preco_modelo WHERE modelo = 'claude-sonnet-5'"),
            (Linhas{{"3.5", "1"}}));
  EXPECT_EQ(db.linhas("SELECT cobranca, mensalidade FROM uso_config WHERE provedor = 'claude'"),
            (Linhas{{"api", "20.0"}}));
  // The deleted seed row is inserted again with its seeded billing.
  EXPECT_EQ(db.valor("SELECT cobranca FROM uso_config WHERE provedor = 'opencode'"), "api");
}

// A file from an older schema: open adds only the missing columns, appended at the end of each
// table, keeps the stored values, and creates the tables that are absent.
TEST(AbrirStore, ArquivoAntigoRecebeSoAsColunasQueFaltam) {
  PastaTemp pasta;
  const std::string caminho = pasta / "antigo.db";
  {
    Bruto db(caminho);
    // Missing here: project.nickname, mission.anexos, task.uso_liberado and uso_cursor.contexto.
    db.exec(
        "CREATE TABLE project (id INTEGER PRIMARY KEY, name TEXT NOT NULL, path TEXT NOT NULL UNIQUE, "
        "last_opened INTEGER NOT NULL);"
        "CREATE TABLE mission (id INTEGER PRIMARY KEY AUTOINCREMENT, project_id INTEGER NOT NULL, pedido "
        "TEXT "
        "NOT NULL, estado TEXT NOT NULL, agente_maestro TEXT NOT NULL, painel_maestro TEXT, base_commit "
        "TEXT, "
        "base_branch TEXT, criada_em INTEGER NOT NULL, aba_aberta INTEGER NOT NULL, erro TEXT, aviso TEXT, "
        "dados TEXT, aceite_final TEXT);"
        "CREATE TABLE task (mission_id INTEGER NOT NULL, id INTEGER NOT NULL, ordem INTEGER NOT NULL, titulo "
        "TEXT NOT NULL, descricao TEXT NOT NULL, agente TEXT NOT NULL, depende_de TEXT NOT NULL, area TEXT "
        "NOT "
        "NULL, aceite TEXT, estado TEXT NOT NULL, branch TEXT, worktree TEXT, painel TEXT, resumo TEXT, "
        "motivo "
        "TEXT, commits TEXT NOT NULL, dados TEXT, pausa_uso TEXT, PRIMARY KEY (mission_id, id));"
        "CREATE TABLE uso_cursor (arquivo TEXT PRIMARY KEY, offset INTEGER NOT NULL, tamanho INTEGER NOT "
        "NULL, "
        "mtime INTEGER NOT NULL);"
        "INSERT INTO project VALUES (1, 'p', '/p', 5);"
        "INSERT INTO mission VALUES (1, 1, 'pedido', 'feita', 'claude', NULL, NULL, NULL, 10, 0, 'e', 'a', "
        "'d', "
        "'f');"
        "INSERT INTO task VALUES (1, 1, 0, 't', 'd', 'claude', '[]', 'core', NULL, 'feita', NULL, NULL, "
        "NULL, "
        "NULL, NULL, '[]', NULL, 'p1');"
        "INSERT INTO task VALUES (1, 2, 1, 't', 'd', 'codex', '[]', 'core', NULL, 'nova', NULL, NULL, NULL, "
        "NULL, NULL, '[]', NULL, NULL);"
        "INSERT INTO uso_cursor VALUES ('/log.jsonl', 10, 20, 30);");
  }
  auto store = Store::open(caminho);
  ASSERT_TRUE(store.ok()) << store.erro().mensagem;
  // The second open must find nothing left to add; adding a column that already exists would fail.
  ASSERT_TRUE(Store::open(caminho).ok());  // a migrated file opens again unchanged

  Bruto db(caminho);
  const auto nomes = [&](const std::string& tabela) {
    return db.valor("SELECT group_concat(name, ',') FROM (SELECT name FROM pragma_table_info('" + tabela +
                    "') ORDER BY cid)");
  };
  EXPECT_EQ(nomes("project"), "id,name,path,last_opened,nickname");
  // anexos ends up last here, while a fresh file declares it before aceite_final: column order
  // differs between fresh and migrated files.
  EXPECT_EQ(nomes("mission"),
            "id,project_id,pedido,estado,agente_maestro,painel_maestro,base_commit,base_branch,criada_em,"
            "aba_aberta,erro,aviso,dados,aceite_final,anexos");
  EXPECT_EQ(
      nomes("task"),
      "mission_id,id,ordem,titulo,descricao,agente,depende_de,area,aceite,estado,branch,worktree,painel,"
      "resumo,motivo,commits,dados,pausa_uso,uso_liberado");
  EXPECT_EQ(nomes("uso_cursor"), "arquivo,offset,tamanho,mtime,contexto");

  EXPECT_EQ(db.linhas("SELECT erro, aviso, dados, aceite_final, anexos FROM mission"),
            (Linhas{{"e", "a", "d", "f", "NULL"}}));
  // Existing task rows take uso_liberado's default 0.
  EXPECT_EQ(db.linhas("SELECT id, pausa_uso, uso_liberado FROM task ORDER BY id"),
            (Linhas{{"1", "p1", "0"}, {"2", "NULL", "0"}}));
  EXPECT_EQ(db.linhas("SELECT nickname FROM project"), (Linhas{{"NULL"}}));
  const auto cursor = store->cursor("/log.jsonl");
  ASSERT_TRUE(cursor.ok()) << cursor.erro().mensagem;
  // The old cursor row is read through the store with contexto absent.
  EXPECT_EQ(*cursor, (Cursor{"/log.jsonl", 10, 20, 30, std::nullopt}));
}

// A file of at least 4096 bytes whose content is not an SQLite header: open fails with SQLite's
// own NOTADB error and leaves the bytes as they were.
TEST(AbrirStore, ArquivoQueNaoESqliteFalhaSemSerTocado) {
  PastaTemp pasta;
  const std::string caminho = pasta / "varnel.db";
  std::string conteudo;
  while (conteudo.size() < 4096)
    conteudo += "isto nao e um banco de dados SQLite\n";
  std::ofstream(caminho, std::ios::binary) << conteudo;

  const auto store = Store::open(caminho);
  ASSERT_FALSE(store.ok());
  EXPECT_EQ(store.erro().mensagem, "file is not a database");
  EXPECT_EQ(store.erro().codigo, SQLITE_NOTADB);
  EXPECT_TRUE(store.erro().causas.empty());
  EXPECT_EQ(ler_arquivo(caminho), conteudo);
}

// A regular file sits where a parent folder is needed: creating the folders fails with the
// system's ENOTDIR, and the message names the folder that could not be made.
TEST(AbrirStore, PastaQueNaoPodeSerCriadaDaOErroDoSistema) {
  PastaTemp pasta;
  std::ofstream(pasta / "arquivo") << "x";  // a file where a folder is needed
  const auto store = Store::open(pasta / "arquivo/sub/varnel.db");
  ASSERT_FALSE(store.ok());
  EXPECT_EQ(store.erro().mensagem, pasta / "arquivo/sub" + ": Not a directory");
  EXPECT_EQ(store.erro().codigo, ENOTDIR);
  // Nothing is created under the file.
  EXPECT_FALSE(std::filesystem::exists(pasta / "arquivo/sub"));
}

// In SQLite an empty file name opens a private temporary database; the store refuses it with its
// own message instead.
TEST(AbrirStore, CaminhoVazioEErroENaoUmBancoTemporario) {
  const auto store = Store::open("");
  ASSERT_FALSE(store.ok());
  EXPECT_EQ(store.erro().mensagem, "caminho do banco vazio");
}

// The in-memory store also gets the schema, so usage and token writes and reads go through.
TEST(AbrirStore, EmMemoriaTemSchemaCompletoESementes) {
  auto store = Store::open_in_memory();
  ASSERT_TRUE(store.ok()) << store.erro().mensagem;
  const UsoLinha linha{"codex", "5h", "Sessão (5 h)", 12.5, std::nullopt, 300, 1000};
  ASSERT_TRUE(store->uso_gravar({linha}).ok());
  const auto ultimas = store->uso_ultimas();
  ASSERT_TRUE(ultimas.ok()) << ultimas.erro().mensagem;
  EXPECT_EQ(*ultimas, std::vector<UsoLinha>{linha});
  const auto novas =
      store->tokens_gravar({TokenLinha{"k", "claude", "claude", "m", "/", 1, 2, 3, 4, 5, {}}}, {});
  ASSERT_TRUE(novas.ok()) << novas.erro().mensagem;
  EXPECT_EQ(*novas, 1u);
}

// ler_configuracao_app gives the 'settings' value only from an existing database that has that
// key; a file without the key, a file that is not a database and a missing file all give nullopt,
// and the missing file is not created.
TEST(LerConfiguracaoApp, LeSoAtravesDeArquivoExistente) {
  PastaTemp pasta;
  const std::string com = pasta / "com.db";
  const std::string sem = pasta / "sem.db";
  const std::string lixo = pasta / "lixo.db";
  ASSERT_TRUE(Store::open(com).ok());
  ASSERT_TRUE(Store::open(sem).ok());
  // The Bruto temporary closes its connection at the end of this statement.
  Bruto(com).exec("INSERT INTO app_state VALUES ('settings', '{\"language\":\"en\"}'), ('outra', 'x')");
  std::ofstream(lixo) << std::string(2048, 'x');

  EXPECT_EQ(ler_configuracao_app(com), "{\"language\":\"en\"}");
  EXPECT_EQ(ler_configuracao_app(sem), std::nullopt);
  EXPECT_EQ(ler_configuracao_app(lixo), std::nullopt);
  EXPECT_EQ(ler_configuracao_app(pasta / "falta.db"), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(pasta / "falta.db"));
}

}  // namespace
}  // namespace zn
