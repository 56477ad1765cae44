// Usage and cost reports over the stored token rows: sums per day, week,
// month, project or model, the cost of each from the reported cost or the
// price list, and the tokens spent in each provider's current 5-hour window.
// Plain values for every front end; nothing here draws or formats.
//
// Dates are cut in a named IANA time zone with the system's zone database.
// Every call blocks on the store it is given and never throws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zn/resultado.hpp"
#include "zn/store.hpp"
#include "zn/usage/tipos.hpp"

namespace zn {

enum class Agrupamento : std::uint8_t { diario, semanal, mensal, projeto, modelo };

// A calendar date in the report's time zone.
struct Data {
  int ano = 1970;
  unsigned mes = 1;
  unsigned dia = 1;

  auto operator<=>(const Data&) const = default;
};

// "2026-03-09"; none unless the text is exactly a valid date in that form.
std::optional<Data> data_de_texto(std::string_view texto);
std::string data_texto(const Data& d);

struct PedidoRelatorio {
  Agrupamento agrupamento = Agrupamento::diario;
  std::optional<Data> desde;        // inclusive
  std::optional<Data> ate;          // inclusive
  std::string fuso;                 // IANA name; empty: the local zone
  std::vector<std::string> fontes;  // token sources ("claude", "codex", "opencode"); empty: all
  bool detalhar = false;            // one row per model under each row
  bool decrescente = false;
  unsigned inicio_semana = 1;  // 0 Sunday ... 6 Saturday
};

// One row of a report. `custo` is what could be priced; the models of
// `sem_preco` have tokens in the row that could not (no reported cost and no
// price), so then the cost is a lower bound, and none when nothing in the
// row could be priced.
struct LinhaRelatorio {
  std::string chave;                 // "2026-03-09", "2026-03" (months), the folder, or the model
  std::optional<Data> inicio;        // first day of a day, week or month
  std::vector<std::string> fontes;   // sorted, distinct
  std::vector<std::string> modelos;  // sorted, distinct
  ContagemTokens tokens;
  std::optional<double> custo;
  std::vector<std::string> sem_preco;   // sorted, distinct
  std::vector<LinhaRelatorio> detalhe;  // per model, when asked

  bool operator==(const LinhaRelatorio&) const = default;
};

struct Relatorio {
  std::string fuso;  // the zone the dates were cut in
  std::vector<LinhaRelatorio> linhas;
  LinhaRelatorio total;                // chave empty
  std::vector<std::string> sem_preco;  // every unpriced model of the report

  bool operator==(const Relatorio&) const = default;
};

// The report `pedido` asks for. Fails on an unknown zone, `desde` after
// `ate`, or a store error.
Resultado<Relatorio> relatorio_tokens(Store& banco, const PedidoRelatorio& pedido);

// The price of `modelo`: the row of that exact name, else of the name
// without a date suffix ("-20260101"), else the longest row name that is a
// prefix of it; none when no row fits, and for an empty model name.
std::optional<PrecoModelo> preco_de(const std::vector<PrecoModelo>& precos, std::string_view modelo);

// The token source ("claude", "codex") whose logs hold a provider's tokens;
// none for Antigravity, which leaves no token logs.
std::optional<std::string> fonte_de_tokens(Provedor p);

// The zone named by TZ when it is an IANA name, else the system's, else UTC.
std::string fuso_local();

// The date `instante` (Unix seconds) falls on in the zone `fuso`; none for
// an unknown zone or an instant outside the calendar.
std::optional<Data> data_em(std::int64_t instante, std::string_view fuso);
// The date `dias` days after `d` (before it when negative).
Data somar_dias(const Data& d, int dias);

// Tokens and cost of one provider's current 5-hour window.
struct JanelaTokens {
  Provedor provedor = Provedor::claude;
  Janela janela;
  std::int64_t inicio = 0;  // Unix seconds: reinicia_em minus the window's length
  ContagemTokens tokens;    // since `inicio`
  std::optional<double> custo;
  std::vector<std::string> sem_preco;
  // Over the last 30 minutes: tokens per minute and dollars per hour (none
  // when nothing in those minutes could be priced).
  double tokens_por_minuto = 0;
  std::optional<double> dolares_por_hora;
  // Tokens spent per percent of the window used; none at 0 %.
  std::optional<double> tokens_por_pct;

  bool operator==(const JanelaTokens&) const = default;
};

// For every reading of a provider with a token source (Claude, Codex) whose
// "5h" window has a reset time: what was spent since that window began, at
// `agora` (Unix seconds). Readings without such a window are left out.
Resultado<std::vector<JanelaTokens>> relatorio_janela(Store& banco, const std::vector<Leitura>& leituras,
                                                      std::int64_t agora);

}  // namespace zn
