// Readings, sent alerts and plan names.
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "sqlite.hpp"
#include "zn/store.hpp"

namespace zn {

using sqlite::Instrucao;

namespace {

// Stored in uso_aviso for a window without reset time, which is part of the key.
constexpr std::int64_t kSemReinicio = -1;

Resultado<Nada> gravar_leituras(sqlite3* db, const std::vector<UsoLinha>& linhas) {
  auto insercao =
      Instrucao::preparar(db,
                          "INSERT INTO uso_leitura (provedor, janela, rotulo, usado_pct, reinicia_em, "
                          "duracao_min, lido_em) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  if (!insercao) return insercao.erro();
  for (const auto& l : linhas) {
    insercao->reiniciar();
    insercao->ligar(1, l.provedor);
    insercao->ligar(2, l.janela);
    insercao->ligar(3, l.rotulo);
    insercao->ligar(4, l.usado_pct);
    insercao->ligar(5, l.reinicia_em);
    insercao->ligar(6, static_cast<std::int64_t>(l.duracao_min));
    insercao->ligar(7, l.lido_em);
    if (auto r = insercao->executar(); !r) return r;
  }
  return Nada{};
}

// What the strict mapping of a reading accepts, in SQL. Other programs write
// uso_leitura too; a row of theirs with a value of the wrong type (text in
// usado_pct, a negative duracao_min) must neither take the place of its
// window's good rows nor fail the query that shows every provider.
constexpr std::string_view kLeituraValida =
    "(typeof(provedor) = 'text' AND typeof(janela) = 'text' AND typeof(rotulo) = 'text' "
    "AND typeof(usado_pct) IN ('real', 'integer') AND typeof(reinicia_em) IN ('integer', 'null') "
    "AND typeof(duracao_min) = 'integer' AND duracao_min BETWEEN 0 AND 4294967295 "
    "AND typeof(lido_em) = 'integer')";

UsoLinha mapear_leitura(sqlite::Colunas& c) {
  return UsoLinha{c.texto(0), c.texto(1),  c.texto(2), c.real(3), c.inteiro_opcional(4),
                  c.u32(5),   c.inteiro(6)};
}

// Said once per process: the row stays in the table and would be reported at
// every refresh.
void avisar_leitura_ignorada(const Erro& e) {
  static std::atomic<bool> avisado{false};
  if (avisado.exchange(true)) return;
  const std::string linha = "zn-usage: uso_leitura: linha inválida ignorada (" + e.mensagem + ")\n";
  std::fwrite(linha.data(), 1, linha.size(), stderr);
}

}  // namespace

Resultado<Nada> Store::uso_gravar(const std::vector<UsoLinha>& linhas) {
  auto transacao = sqlite::Transacao::iniciar(db_.get(), "BEGIN IMMEDIATE");
  if (!transacao) return transacao.erro();
  if (auto r = gravar_leituras(db_.get(), linhas); !r) return r;
  return transacao->confirmar();
}

Resultado<std::vector<UsoLinha>> Store::uso_ultimas() {
  // The newest row of each (provedor, janela), ties to the later row. The
  // pairs are found by seeking the index from one pair to the next and each
  // newest row by one more seek, so the cost follows the number of windows,
  // not the length of the history (status bars ask for this every few
  // seconds, against a month of readings). A pair whose newest row does not
  // map also gives that row, only to be reported, and its newest valid row,
  // found by a seek that stops at the first one.
  auto consulta = Instrucao::preparar(
      db_.get(),
      std::string("WITH RECURSIVE pares(provedor, janela) AS ( "
                  "SELECT provedor, min(janela) FROM uso_leitura "
                  "WHERE provedor = (SELECT min(provedor) FROM uso_leitura) "
                  "UNION ALL "
                  "SELECT CASE WHEN (SELECT min(janela) FROM uso_leitura WHERE provedor = pares.provedor "
                  "AND janela > pares.janela) IS NOT NULL THEN pares.provedor "
                  "ELSE (SELECT min(provedor) FROM uso_leitura WHERE provedor > pares.provedor) END, "
                  "coalesce((SELECT min(janela) FROM uso_leitura WHERE provedor = pares.provedor "
                  "AND janela > pares.janela), (SELECT min(janela) FROM uso_leitura WHERE provedor = "
                  "(SELECT min(provedor) FROM uso_leitura WHERE provedor > pares.provedor))) "
                  "FROM pares WHERE pares.provedor IS NOT NULL ), "
                  "escolhidas(nova, valida) AS ( SELECT "
                  "(SELECT rowid FROM uso_leitura WHERE provedor = pares.provedor AND janela = pares.janela "
                  "ORDER BY lido_em DESC, rowid DESC LIMIT 1), "
                  "(SELECT rowid FROM uso_leitura WHERE provedor = pares.provedor AND janela = pares.janela "
                  "AND ")
          .append(kLeituraValida)
          .append(
              " ORDER BY lido_em DESC, rowid DESC LIMIT 1) FROM pares ) "
              "SELECT u.provedor, u.janela, u.rotulo, u.usado_pct, u.reinicia_em, u.duracao_min, u.lido_em "
              "FROM escolhidas JOIN uso_leitura u ON u.rowid IN (escolhidas.nova, escolhidas.valida) "
              "ORDER BY u.provedor, u.janela"));
  if (!consulta) return consulta.erro();
  return sqlite::todas_exceto_invalidas(*consulta, mapear_leitura, avisar_leitura_ignorada);
}

Resultado<std::vector<PontoHistorico>> Store::uso_historico(const std::string& provedor,
                                                            const std::string& janela, std::int64_t desde,
                                                            std::size_t ultimos) {
  // Rows that would not map are passed over (see kLeituraValida).
  auto consulta = Instrucao::preparar(
      db_.get(), std::string("SELECT lido_em, usado_pct, reinicia_em FROM uso_leitura WHERE provedor = ?1 "
                             "AND janela = ?2 AND lido_em >= ?3 AND ")
                     .append(kLeituraValida)
                     .append(ultimos == 0 ? " ORDER BY lido_em ASC, rowid ASC"
                                          : " ORDER BY lido_em DESC, rowid DESC LIMIT ?4"));
  if (!consulta) return consulta.erro();
  consulta->ligar(1, provedor);
  consulta->ligar(2, janela);
  consulta->ligar(3, desde);
  if (ultimos > 0) consulta->ligar(4, static_cast<std::int64_t>(ultimos));
  auto pontos = sqlite::todas(*consulta, [](sqlite::Colunas& c) {
    return PontoHistorico{c.inteiro(0), c.real(1), c.inteiro_opcional(2)};
  });
  if (pontos && ultimos > 0) std::reverse(pontos->begin(), pontos->end());
  return pontos;
}

Resultado<std::int64_t> Store::uso_podar(std::int64_t corte) {
  auto remocao = Instrucao::preparar(db_.get(), "DELETE FROM uso_leitura WHERE lido_em < ?1");
  if (!remocao) return remocao.erro();
  remocao->ligar(1, corte);
  if (auto r = remocao->executar(); !r) return r.erro();
  return static_cast<std::int64_t>(sqlite3_changes64(db_.get()));
}

Resultado<std::vector<AvisoGravado>> Store::uso_avisos() {
  auto consulta =
      Instrucao::preparar(db_.get(), "SELECT provedor, janela, limite, reinicia_em FROM uso_aviso");
  if (!consulta) return consulta.erro();
  return sqlite::todas(*consulta, [](sqlite::Colunas& c) {
    AvisoGravado aviso{c.texto(0), c.texto(1), c.texto(2), c.inteiro(3)};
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
  insercao->ligar(4, reinicia_em.value_or(kSemReinicio));
  insercao->ligar(5, avisado_em);
  return insercao->executar();
}

Resultado<Nada> Store::uso_plano_salvar(const std::string& provedor, const std::string& plano,
                                        std::int64_t lido_em) {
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
