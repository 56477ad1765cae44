/*
 * Seeds default rows: a price per model into preco_modelo and a billing kind per provider into
 * uso_config. Each function reuses one prepared INSERT OR IGNORE for every row. A key that is
 * already stored keeps its values, and a rerun adds only the missing rows. Each function stops at
 * its first failing insert.
 */
#include <cstdint>

#include "inicializacao.hpp"
#include "sqlite.hpp"

namespace zn::store_interno {
namespace {

struct Preco {
  const char* modelo;
  // These are US dollars per million tokens, in preco_modelo's column order.
  double entrada, saida, cache_lido, cache_escrito;
};

constexpr Preco kPrecos[] = {
    {"claude-fable-5-1", 10.0, 50.0, 0.25, 12.5}, {"claude-opus-5-5", 4.0, 20.0, 0.2, 5.0},
    {"claude-sonnet-5", 2.0, 10.0, 0.2, 2.5},     {"claude-haiku-4-5", 1.0, 5.0, 0.1, 1.25},
    {"gpt-6-astra", 10.0, 50.0, 1.0, 0.0},        {"gpt-6-sol", 2.0, 10.0, 0.2, 0.0},
    {"gpt-6-luna", 0.1, 0.5, 0.01, 0.0},
};
constexpr std::int64_t kPrecosAtualizadosEm = 1790294400000;  // 2026-09-25 00:00 UTC, milliseconds

struct Cobranca {
  const char* provedor;
  const char* cobranca;
};

constexpr Cobranca kCobrancas[] = {{"claude", "assinatura"}, {"codex", "assinatura"}, {"opencode", "api"}};

}  // namespace

Resultado<Nada> semear_precos(sqlite3* db) {
  auto insercao = sqlite::Instrucao::preparar(
      db,
      "INSERT OR IGNORE INTO preco_modelo (modelo, entrada, saida, cache_lido, cache_escrito, atualizado_em) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  if (!insercao) return insercao.erro();
  for (const auto& p : kPrecos) {
    // The statement is reset before binding so that, once prepared, it can run again for the next
    // model.
    insercao->reiniciar();
    insercao->ligar(1, std::string_view(p.modelo));
    insercao->ligar(2, p.entrada);
    insercao->ligar(3, p.saida);
    insercao->ligar(4, p.cache_lido);
    insercao->ligar(5, p.cache_escrito);
    insercao->ligar(6, kPrecosAtualizadosEm);
    if (auto r = insercao->executar(); !r) return r;
  }
  return Nada{};
}

Resultado<Nada> semear_uso_config(sqlite3* db) {
  auto insercao = sqlite::Instrucao::preparar(
      db,
      "INSERT OR IGNORE INTO uso_config (provedor, cobranca, mensalidade, limite_maestro) "
      "VALUES (?1, ?2, NULL, 90.0)");
  if (!insercao) return insercao.erro();
  for (const auto& c : kCobrancas) {
    insercao->reiniciar();
    insercao->ligar(1, std::string_view(c.provedor));
    insercao->ligar(2, std::string_view(c.cobranca));
    if (auto r = insercao->executar(); !r) return r;
  }
  return Nada{};
}

}  // namespace zn::store_interno
