// Project paths written with the Windows verbatim prefix ("\\?\C:\x") are
// stored again in their plain form, so that the main application finds the
// project under the path it uses today. When the plain path is already stored
// the two projects are merged into the older id.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "inicializacao.hpp"
#include "sqlite.hpp"
#include "zn/plataforma.hpp"

namespace zn::store_interno {
namespace {

using sqlite::Instrucao;

struct Projeto {
  std::int64_t id = 0;
  std::string path;
};

Resultado<std::vector<Projeto>> projetos_verbatim(sqlite3* db) {
  // SQL gives backslashes no special meaning: the literal is the four prefix characters.
  auto consulta =
      Instrucao::preparar(db, R"(SELECT id, path FROM project WHERE substr(path, 1, 4) = '\\?\')");
  if (!consulta) return consulta.erro();
  return sqlite::todas(*consulta, [](sqlite::Colunas& c) { return Projeto{c.inteiro(0), c.texto(1)}; });
}

template <class... Args>
Resultado<Nada> rodar(sqlite3* db, const char* sql, const Args&... args) {
  auto instrucao = Instrucao::preparar(db, sql);
  if (!instrucao) return instrucao.erro();
  int i = 0;
  (instrucao->ligar(++i, args), ...);
  return instrucao->executar();
}

// Column 0 of the first row as an integer; none when there is no row.
Resultado<std::optional<std::int64_t>> inteiro(Instrucao& consulta) {
  auto linha = consulta.passo();
  if (!linha) return linha.erro();
  std::optional<std::int64_t> valor;
  if (*linha) {
    sqlite::Colunas c(consulta);
    valor = c.inteiro(0);
    if (c.erro()) return *c.erro();
  }
  consulta.reiniciar();
  return valor;
}

template <class... Args>
Resultado<std::optional<std::int64_t>> inteiro(sqlite3* db, const char* sql, const Args&... args) {
  auto consulta = Instrucao::preparar(db, sql);
  if (!consulta) return consulta.erro();
  int i = 0;
  (consulta->ligar(++i, args), ...);
  return inteiro(*consulta);
}

// The more recently opened project's layout wins: when the duplicate was
// opened later and has one, the survivor's layout makes way for it.
Resultado<Nada> escolher_layout(sqlite3* db, std::int64_t sobrevivente, std::int64_t duplicata) {
  auto consulta = Instrucao::preparar(db, "SELECT last_opened FROM project WHERE id = ?1");
  if (!consulta) return consulta.erro();
  consulta->ligar(1, duplicata);
  const auto da_duplicata = inteiro(*consulta);
  if (!da_duplicata) return da_duplicata.erro();
  consulta->ligar(1, sobrevivente);
  const auto do_sobrevivente = inteiro(*consulta);
  if (!do_sobrevivente) return do_sobrevivente.erro();
  if (!*da_duplicata || !*do_sobrevivente || **da_duplicata <= **do_sobrevivente) return Nada{};

  const auto tem_layout = inteiro(db, "SELECT EXISTS(SELECT 1 FROM layout WHERE project_id = ?1)", duplicata);
  if (!tem_layout) return tem_layout.erro();
  if (tem_layout->value_or(0) == 0) return Nada{};
  return rodar(db, "DELETE FROM layout WHERE project_id = ?1", sobrevivente);
}

Resultado<Nada> fundir(sqlite3* db, std::int64_t sobrevivente, std::int64_t duplicata,
                       const std::string& limpo) {
  if (auto r = escolher_layout(db, sobrevivente, duplicata); !r) return r;
  // The active project is stored as decimal text.
  if (auto r = rodar(db, "UPDATE app_state SET value = ?1 WHERE key = 'active_project' AND value = ?2",
                     std::to_string(sobrevivente), std::to_string(duplicata));
      !r)
    return r;
  if (auto r =
          rodar(db,
                "UPDATE project SET last_opened = MAX(last_opened, (SELECT last_opened FROM project WHERE "
                "id = ?2)), nickname = COALESCE(nickname, (SELECT nickname FROM project WHERE id = ?2)) "
                "WHERE id = ?1",
                sobrevivente, duplicata);
      !r)
    return r;
  // A duplicate's row that would collide with the survivor's is dropped.
  constexpr const char* kMovidas[][2] = {
      {"UPDATE OR IGNORE layout SET project_id = ?1 WHERE project_id = ?2",
       "DELETE FROM layout WHERE project_id = ?1"},
      {"UPDATE OR IGNORE open_tab SET project_id = ?1 WHERE project_id = ?2",
       "DELETE FROM open_tab WHERE project_id = ?1"},
  };
  for (const auto& [mover, apagar] : kMovidas) {
    if (auto r = rodar(db, mover, sobrevivente, duplicata); !r) return r;
    if (auto r = rodar(db, apagar, duplicata); !r) return r;
  }
  if (auto r = rodar(db, "UPDATE mission SET project_id = ?1 WHERE project_id = ?2", sobrevivente, duplicata);
      !r)
    return r;
  // Before the path update: path is unique.
  if (auto r = rodar(db, "DELETE FROM project WHERE id = ?1", duplicata); !r) return r;
  return rodar(db, "UPDATE project SET path = ?1 WHERE id = ?2", limpo, sobrevivente);
}

// One project in its own transaction, so that a failure keeps the rows
// repaired before it and undoes only this one.
Resultado<Nada> reparar(sqlite3* db, const Projeto& projeto, const std::string& limpo) {
  auto transacao = sqlite::Transacao::iniciar(db, "BEGIN DEFERRED");
  if (!transacao) return transacao.erro();
  const auto gemeo = inteiro(db, "SELECT id FROM project WHERE path = ?1", limpo);
  if (!gemeo) return gemeo.erro();
  if (!*gemeo) {
    if (auto r = rodar(db, "UPDATE project SET path = ?1 WHERE id = ?2", limpo, projeto.id); !r) return r;
  } else {
    const std::int64_t outro = **gemeo;
    if (auto r = fundir(db, std::min(projeto.id, outro), std::max(projeto.id, outro), limpo); !r) return r;
  }
  return transacao->confirmar();
}

}  // namespace

Resultado<Nada> migrar_caminhos_verbatim(sqlite3* db) {
  const auto projetos = projetos_verbatim(db);
  if (!projetos) return projetos.erro();
  for (const auto& projeto : *projetos) {
    const std::string limpo = plataforma::tirar_verbatim(projeto.path);
    if (limpo == projeto.path) continue;
    if (auto r = reparar(db, projeto, limpo); !r) return r;
  }
  return Nada{};
}

}  // namespace zn::store_interno
