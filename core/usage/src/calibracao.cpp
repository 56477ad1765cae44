// Estimates of stale window figures: the last observed growth of the window,
// per weighted token, carried over to the tokens spent since.
#include "zn/usage/calibracao.hpp"

#include <cmath>
#include <limits>

#include "zn/store.hpp"

namespace zn {
namespace {

constexpr std::int64_t kHorizonte = 604'800;  // 7 days of history take part
constexpr double kPesoCacheLido = 0.1;        // a cache read costs a tenth of other tokens
constexpr double kTeto = 100;

// Rounds halves away from zero; not-a-number gives 0, and values beyond the
// 64-bit range saturate.
std::int64_t arredondar(double x) {
  if (std::isnan(x)) return 0;
  const double r = std::round(x);
  if (r >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (r < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

// Seconds to milliseconds, saturating: stored times come from outside.
std::int64_t em_ms(std::int64_t s) {
  std::int64_t ms = 0;
  if (!__builtin_mul_overflow(s, 1000, &ms)) return ms;
  return s < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}

// Weighted tokens the provider spent between two instants in seconds, both
// included; a read error counts as none.
std::int64_t gasto(Store& banco, std::string_view provedor, std::int64_t de, std::int64_t ate) {
  const auto linhas = banco.tokens_entre(em_ms(de), em_ms(ate));
  if (!linhas) return 0;
  double soma = 0;
  for (const TokenLinha& t : *linhas) {
    if (t.provedor != provedor) continue;
    soma += static_cast<double>(t.entrada) + static_cast<double>(t.saida) +
            static_cast<double>(t.cache_escrito) + kPesoCacheLido * static_cast<double>(t.cache_lido);
  }
  return arredondar(soma);
}

}  // namespace

std::optional<double> estimativa(Store& banco, Provedor provedor, const std::string& janela,
                                 std::int64_t agora) {
  const std::string_view id = provedor_texto(provedor);
  std::int64_t desde = 0;
  if (__builtin_sub_overflow(agora, kHorizonte, &desde)) desde = std::numeric_limits<std::int64_t>::min();
  // Only the last two readings take part.
  const auto historico = banco.uso_historico(std::string(id), janela, desde, 2);
  if (!historico || historico->size() < 2) return std::nullopt;
  const PontoHistorico& anterior = (*historico)[historico->size() - 2];
  const PontoHistorico& ultimo = historico->back();

  // Both readings must belong to the same period of the window.
  if (anterior.reinicia_em.has_value() != ultimo.reinicia_em.has_value()) return std::nullopt;
  if (ultimo.reinicia_em && (*anterior.reinicia_em != *ultimo.reinicia_em || agora >= *ultimo.reinicia_em)) {
    return std::nullopt;
  }
  const double crescimento = ultimo.usado_pct - anterior.usado_pct;
  if (!(crescimento > 0)) return std::nullopt;
  const std::int64_t entre = gasto(banco, id, anterior.lido_em, ultimo.lido_em);
  if (entre < 1) return std::nullopt;
  const std::int64_t depois = gasto(banco, id, ultimo.lido_em, agora);

  const double estimado =
      ultimo.usado_pct + static_cast<double>(depois) * (crescimento / static_cast<double>(entre));
  return estimado >= kTeto ? kTeto : estimado;
}

}  // namespace zn
