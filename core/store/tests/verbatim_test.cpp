// Repair of project paths stored with the Windows verbatim prefix.
#include <gtest/gtest.h>

#include "apoio.hpp"
#include "zn/store.hpp"

namespace zn {
namespace {

using teste::Bruto;
using teste::Linhas;
using teste::PastaTemp;

// The clean and the prefixed form of one folder; the merge test stores both so that they become
// twins once the prefix is stripped.
const std::string kLimpo = R"(C:\proj)";
const std::string kVerbatim = R"(\\?\C:\proj)";

// Each test writes rows straight into the file through db_, then reopens the store so that the
// repair runs on those rows.
class Verbatim : public ::testing::Test {
 protected:
  // Opening once before any raw insert creates the tables that the INSERT statements below write
  // into.
  void SetUp() override { ASSERT_TRUE(Store::open(caminho_).ok()); }

  Resultado<Store> reabrir() { return Store::open(caminho_); }

  PastaTemp pasta_;
  // Members initialise in declaration order, so this must stay after pasta_ and before db_, which
  // opens this same path.
  const std::string caminho_ = pasta_ / "varnel.db";
  Bruto db_{caminho_};
};

// A prefix is stripped only when the result stays under 260 characters: 259 loses it and 260 keeps
// it. UNC forms become \\server\share, and paths that never had the prefix are untouched.
TEST_F(Verbatim, CaminhoSemGemeoPerdeOPrefixoEMantemOId) {
  const std::string longo = std::string(256, 'a');  // "C:\" + 256 = 259 characters
  const struct {
    std::string guardado, esperado;
  } casos[] = {
      {kVerbatim, kLimpo},
      {R"(\\?\UNC\servidor\pasta\proj)", R"(\\servidor\pasta\proj)"},
      {R"(\\?\C:\)" + longo, R"(C:\)" + longo},
      {R"(\\?\C:\)" + longo + "b", R"(\\?\C:\)" + longo + "b"},  // 260 once stripped: needs the prefix
      {R"(\\?\C:\)" + std::string(296, 'a'), R"(\\?\C:\)" + std::string(296, 'a')},
      {R"(\\server\x)", R"(\\server\x)"},
      {"/home/p", "/home/p"},
  };
  std::int64_t id = 7;
  for (const auto& c : casos) {
    db_.exec("INSERT INTO project (id, name, path, last_opened) VALUES (" + std::to_string(id++) +
             ", 'p', '" + c.guardado + "', 1)");
  }
  // The second open must find nothing left to repair and leave every path exactly as the first
  // open wrote it.
  for (int vez = 0; vez < 2; ++vez) {
    const auto store = reabrir();
    ASSERT_TRUE(store.ok()) << store.erro().mensagem;
    // Ids restart at 7 so that each row is checked against the case it was inserted for.
    id = 7;
    for (const auto& c : casos) {
      EXPECT_EQ(db_.valor("SELECT path FROM project WHERE id = " + std::to_string(id++)), c.esperado)
          << c.guardado;
    }
  }
}

// Two rows for one folder: the older id survives under the clean path and
// takes the duplicate's missions, active-project mark and, when the duplicate
// was opened later, its layout.
TEST_F(Verbatim, GemeosSeFundemNoMenorId) {
  const struct {
    const char* nome;
    std::int64_t id_limpo, aberto_limpo, id_verbatim, aberto_verbatim;
    std::int64_t sobrevivente, ultimo;
    const char* layout;
  } casos[] = {
      {"verbatim aberto depois", 3, 100, 9, 200, 3, 200, "layout de 9"},
      {"limpo aberto depois", 3, 300, 9, 200, 3, 300, "layout de 3"},
      {"verbatim com o menor id, aberto depois", 9, 100, 3, 200, 3, 200, "layout de 3"},
      {"verbatim com o menor id, aberto antes", 9, 300, 3, 200, 3, 300, "layout de 9"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const auto id = [](std::int64_t n) { return std::to_string(n); };
    // The row that must vanish. In the third case the clean row is 9 and the survivor is 3, so the
    // duplicate is 9.
    const std::int64_t duplicata = c.sobrevivente == c.id_limpo ? c.id_verbatim : c.id_limpo;
    // All cases share one database file, so every table the merge touches is emptied before each
    // case.
    db_.exec(
        "DELETE FROM project; DELETE FROM layout; DELETE FROM open_tab; DELETE FROM mission; DELETE FROM "
        "app_state; DELETE FROM project_time;");
    db_.exec("INSERT INTO project (id, name, path, last_opened, nickname) VALUES (" + id(c.id_limpo) +
             ", 'p', '" + kLimpo + "', " + id(c.aberto_limpo) + ", NULL), (" + id(c.id_verbatim) +
             ", 'p', '" + kVerbatim + "', " + id(c.aberto_verbatim) + ", 'apelido')");
    db_.exec("INSERT INTO layout VALUES (" + id(c.id_limpo) + ", 'layout de " + id(c.id_limpo) + "'), (" +
             id(c.id_verbatim) + ", 'layout de " + id(c.id_verbatim) + "')");
    db_.exec("INSERT INTO open_tab VALUES (3, 0), (9, 1)");
    db_.exec(
        "INSERT INTO mission (project_id, pedido, estado, agente_maestro, criada_em, aba_aberta) VALUES "
        "(9, 'a', 'nova', 'claude', 1, 0), (9, 'b', 'nova', 'claude', 2, 0), (3, 'c', 'nova', 'claude', 3, "
        "0)");
    // Only the active_project value is rewritten to the survivor, which is why 'outra' still holds
    // the duplicate's id afterwards.
    db_.exec("INSERT INTO app_state VALUES ('active_project', '" + id(duplicata) + "'), ('outra', '" +
             id(duplicata) + "')");
    db_.exec("INSERT INTO project_time VALUES (9, '2026-01-01', 60)");

    const auto store = reabrir();
    ASSERT_TRUE(store.ok()) << store.erro().mensagem;

    // The nickname of the prefixed row is kept even when the surviving clean row had NULL, and
    // last_opened becomes the later of the two.
    EXPECT_EQ(db_.linhas("SELECT id, path, last_opened, nickname FROM project"),
              (Linhas{{id(c.sobrevivente), kLimpo, id(c.ultimo), "apelido"}}));
    EXPECT_EQ(db_.linhas("SELECT project_id, json FROM layout"), (Linhas{{id(c.sobrevivente), c.layout}}));
    // The duplicate's open tab is dropped, not moved: only (3, 0) remains.
    EXPECT_EQ(db_.linhas("SELECT project_id, position FROM open_tab"), (Linhas{{"3", "0"}}));
    EXPECT_EQ(db_.valor("SELECT group_concat(project_id) FROM mission"), "3,3,3");
    EXPECT_EQ(db_.linhas("SELECT key, value FROM app_state ORDER BY key"),
              (Linhas{{"active_project", "3"}, {"outra", id(duplicata)}}));
    EXPECT_EQ(db_.valor("SELECT project_id FROM project_time"), "9");  // left to the main application
  }
}

// The trigger refuses only row 2, so row 1's repair stays committed while row 2 keeps its prefix,
// and the open reports the trigger's message.
TEST_F(Verbatim, FalhaDesfazSoOProjetoEmCursoEFazAAberturaFalhar) {
  db_.exec("INSERT INTO project (id, name, path, last_opened) VALUES (1, 'a', '" +
           std::string(R"(\\?\C:\a)") + "', 1), (2, 'b', '" + R"(\\?\C:\b)" + "', 1)");
  db_.exec(
      "CREATE TRIGGER recusa BEFORE UPDATE OF path ON project WHEN NEW.id = 2 "
      "BEGIN SELECT RAISE(ABORT, 'caminho recusado'); END");

  const auto store = reabrir();
  ASSERT_FALSE(store.ok());
  EXPECT_EQ(store.erro().mensagem, "caminho recusado");
  EXPECT_EQ(db_.linhas("SELECT id, path FROM project ORDER BY id"),
            (Linhas{{"1", R"(C:\a)"}, {"2", R"(\\?\C:\b)"}}));
  // The failed store left no transaction or lock behind.
  db_.exec("BEGIN IMMEDIATE; UPDATE project SET name = 'x'; COMMIT");
}

}  // namespace
}  // namespace zn
