// Readings, sent alerts and plan names.
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>

#include "sqlite.hpp"
#include "zn/store.hpp"

namespace zn {

using sqlite::Instrucao;

namespace {

// Stored in uso_aviso for a window without reset time, which is part of the key.
constexpr std::int64_t kSemReinicio = -1;

// Reuses one statement for every reading and opens no transaction of its own, so batching depends
// on the caller.
Resultado<Nada> gravar_leituras(sqlite3* db, const std::vector<UsoLinha>& linhas) {
  auto insercao =
      Instrucao::preparar(db,
                          "INSERT INTO uso_leitura (provedor, janela, rotulo, usado_pct, reinicia_em, "
                          "duracao_min, lido_em) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  if (!insercao) return insercao.erro();
  for (const auto& l : linhas) {
    // Clearing the bindings first stops a value from the previous reading carrying over.
    insercao->reiniciar();
    insercao->ligar(1, l.provedor);
    insercao->ligar(2, l.janela);
    insercao->ligar(3, l.rotulo);
    insercao->ligar(4, l.usado_pct);
    insercao->ligar(5, l.reinicia_em);
    // The cast picks the int64 overload of ligar.
    insercao->ligar(6, static_cast<std::int64_t>(l.duracao_min));
    insercao->ligar(7, l.lido_em);
    // The first failure stops the loop; the rows already inserted stay until the caller's
    // transaction is rolled back.
    if (auto r = insercao->executar(); !r) return r;
  }
  return Nada{};
}

}  // namespace

// BEGIN IMMEDIATE takes the write lock up front. When a reading fails, the Transacao destructor
// rolls back, so none of the batch is kept.
Resultado<Nada> Store::uso_gravar(const std::vector<UsoLinha>& linhas) {
  auto transacao = sqlite::Transacao::iniciar(db_.get(), "BEGIN IMMEDIATE");
  if (!transacao) return transacao.erro();
  if (auto r = gravar_leituras(db_.get(), linhas); !r) return r;
  return transacao->confirmar();
}

// Trace of pares: it starts at the smallest provedor with its smallest janela. Each step moves to
// the next janela of the same provedor or, when there is none, to the smallest janela of the next
// provedor. With rows (a,x), (a,y), (b,x) it yields (a,x), (a,y), (b,x), then (NULL,NULL), which
// ends the recursion and joins no row. An empty table yields only (NULL,NULL), so the result is
// empty.
Resultado<std::vector<UsoLinha>> Store::uso_ultimas() {
  // The newest row of each (provedor, janela), ties to the later row. The
  // pairs are found by seeking the index from one pair to the next and each
  // newest row by one more seek, so the cost follows the number of windows,
  // not the length of the history (status bars ask for this every few
  // seconds, against a month of readings).
  auto consulta = Instrucao::preparar(
      db_.get(),
      "WITH RECURSIVE pares(provedor, janela) AS ( "
      "SELECT provedor, min(janela) FROM uso_leitura "
      "WHERE provedor = (SELECT min(provedor) FROM uso_leitura) "
      "UNION ALL "
      "SELECT CASE WHEN (SELECT min(janela) FROM uso_leitura WHERE provedor = pares.provedor "
      "AND janela > pares.janela) IS NOT NULL THEN pares.provedor "
      "ELSE (SELECT min(provedor) FROM uso_leitura WHERE provedor > pares.provedor) END, "
      "coalesce((SELECT min(janela) FROM uso_leitura WHERE provedor = pares.provedor "
      "AND janela > pares.janela), (SELECT min(janela) FROM uso_leitura WHERE provedor = "
      "(SELECT min(provedor) FROM uso_leitura WHERE provedor > pares.provedor))) "
      "FROM pares WHERE pares.provedor IS NOT NULL ) "
      "SELECT u.provedor, u.janela, u.rotulo, u.usado_pct, u.reinicia_em, u.duracao_min, u.lido_em "
      "FROM pares JOIN uso_leitura u ON u.rowid = (SELECT rowid FROM uso_leitura "
      "WHERE provedor = pares.provedor AND janela = pares.janela ORDER BY lido_em DESC, rowid DESC LIMIT 1) "
      "ORDER BY u.provedor, u.janela");
  if (!consulta) return consulta.erro();
  return sqlite::todas(*consulta, [](sqlite::Colunas& c) {
    // u32 makes a negative or oversized duracao_min fail the whole query.
    return UsoLinha{c.texto(0), c.texto(1),  c.texto(2), c.real(3), c.inteiro_opcional(4),
                    c.u32(5),   c.inteiro(6)};
  });
}

// With ultimos 0, every reading since `desde` comes back oldest first. Otherwise only the newest
// `ultimos` are taken, newest first, and then reversed. For example, ultimos 3 over readings at
// 10, 20, 30 and 40 fetches 40, 30, 20 and returns 20, 30, 40.
Resultado<std::vector<PontoHistorico>> Store::uso_historico(const std::string& provedor,
                                                            const std::string& janela, std::int64_t desde,
                                                            std::size_t ultimos) {
  auto consulta = Instrucao::preparar(
      db_.get(), ultimos == 0
                     ? "SELECT lido_em, usado_pct, reinicia_em FROM uso_leitura WHERE provedor = ?1 "
                       "AND janela = ?2 AND lido_em >= ?3 ORDER BY lido_em ASC, rowid ASC"
                     : "SELECT lido_em, usado_pct, reinicia_em FROM uso_leitura WHERE provedor = ?1 "
                       "AND janela = ?2 AND lido_em >= ?3 ORDER BY lido_em DESC, rowid DESC LIMIT ?4");
  if (!consulta) return consulta.erro();
  consulta->ligar(1, provedor);
  consulta->ligar(2, janela);
  consulta->ligar(3, desde);
  if (ultimos > 0) consulta->ligar(4, static_cast<std::int64_t>(ultimos));
  auto pontos = sqlite::todas(*consulta, [](sqlite::Colunas& c) {
    return PontoHistorico{c.inteiro(0), c.real(1), c.inteiro_opcional(2)};
  });
  // The order is only reversed when the query succeeded.
  if (pontos && ultimos > 0) std::reverse(pontos->begin(), pontos->end());
  return pontos;
}

Resultado<std::int64_t> Store::uso_podar(std::int64_t corte) {
  auto remocao = Instrucao::preparar(db_.get(), "DELETE FROM uso_leitura WHERE lido_em < ?1");
  if (!remocao) return remocao.erro();
  remocao->ligar(1, corte);
  if (auto r = remocao->executar(); !r) return r.erro();
  // sqlite3_changes64 counts the rows deleted by this DELETE.
  return static_cast<std::int64_t>(sqlite3_changes64(db_.get()));
}

Resultado<std::vector<AvisoGravado>> Store::uso_avisos() {
  auto consulta =
      Instrucao::preparar(db_.get(), "SELECT provedor, janela, limite, reinicia_em FROM uso_aviso");
  if (!consulta) return consulta.erro();
  return sqlite::todas(*consulta, [](sqlite::Colunas& c) {
    AvisoGravado aviso{c.texto(0), c.texto(1), c.texto(2), c.inteiro(3)};
    // The -1 placeholder goes back to an empty optional, so callers never see it.
    if (aviso.reinicia_em == kSemReinicio) aviso.reinicia_em.reset();
    return aviso;
  });
}

Resultado<Nada> Store::uso_marcar_aviso(const std::string& provedor, const std::string& janela,
                                        const std::string& limite, std::optional<std::int64_t> reinicia_em,
                                        std::int64_t avisado_em) {
  auto insercao = Instrucao::preparar(
      db_.get(),
      "INSERT INTO uso_aviso (provedor, janela, limite, reinicia_em, avisado_em) VALUES (?1, ?2, ?3, ?4, ?5) "
      "ON "
      "CONFLICT(provedor, janela, limite, reinicia_em) DO UPDATE SET avisado_em = excluded.avisado_em");
  if (!insercao) return insercao.erro();
  insercao->ligar(1, provedor);
  insercao->ligar(2, janela);
  insercao->ligar(3, limite);
  // A missing reset time is stored as -1 rather than NULL. NULLs never equal each other in a
  // unique key, so ON CONFLICT would not match them and duplicates would pile up. A repeat only
  // refreshes avisado_em.
  insercao->ligar(4, reinicia_em.value_or(kSemReinicio));
  insercao->ligar(5, avisado_em);
  return insercao->executar();
}

Resultado<Nada> Store::uso_plano_salvar(const std::string& provedor, const std::string& plano,
                                        std::int64_t lido_em) {
  // Keeps one row per provedor; saving again replaces its plan and reading time.
  auto insercao =
      Instrucao::preparar(db_.get(),
                          "INSERT INTO uso_plano (provedor, plano, lido_em) VALUES (?1, ?2, ?3) ON "
                          "CONFLICT(provedor) DO UPDATE SET plano = excluded.plano, lido_em = "
                          "excluded.lido_em");
  if (!insercao) return insercao.erro();
  insercao->ligar(1, provedor);
  insercao->ligar(2, plano);
  insercao->ligar(3, lido_em);
  return insercao->executar();
}

}  // namespace zn
