#include "internos.hpp"
#include "zn/usage/limites.hpp"

namespace zn {
namespace {

// Seconds since the window started, when that lies where a pace means
// something: at least the minimum (an hour for weekly windows, 15 minutes
// otherwise, so the first minutes of a window do not produce wild paces) and
// at most the window's length.
std::optional<std::int64_t> decorrido_com_ritmo(const Janela& j, std::int64_t agora) {
  if (!j.reinicia_em) return std::nullopt;
  const std::int64_t duracao = static_cast<std::int64_t>(j.duracao_min) * 60;
  const std::int64_t decorrido = somar_saturado(subtrair_saturado(agora, *j.reinicia_em), duracao);
  const std::int64_t minimo = e_semanal(j) ? 3600 : 900;
  if (decorrido < minimo || decorrido > duracao) return std::nullopt;
  return decorrido;
}

}  // namespace

std::optional<double> ritmada_de(const Janela& j, std::int64_t agora) {
  const auto decorrido = decorrido_com_ritmo(j, agora);
  if (!decorrido) return std::nullopt;
  const double duracao = static_cast<double>(j.duracao_min) * 60.0;
  return j.usado_pct / (static_cast<double>(*decorrido) / duracao);
}

Faixa faixa_de(std::optional<double> ritmada) {
  // Written so that a pace that is not a number falls through to bom.
  if (!ritmada) return Faixa::bom;
  if (*ritmada > 120) return Faixa::acima;
  if (*ritmada > 100) return Faixa::atencao;
  return Faixa::bom;
}

std::optional<std::int64_t> acaba_em_de(const Janela& j, std::int64_t agora) {
  const auto decorrido = decorrido_com_ritmo(j, agora);
  if (!decorrido || !(j.usado_pct > 0)) return std::nullopt;
  const auto ritmada = ritmada_de(j, agora);
  if (!ritmada || !(*ritmada > 100)) return std::nullopt;
  // Time to reach 100 % at the average rate since the window started.
  const double restante = (100.0 - j.usado_pct) / (j.usado_pct / static_cast<double>(*decorrido));
  const std::int64_t instante = somar_saturado(agora, arredondar(restante));
  if (instante >= *j.reinicia_em) return std::nullopt;
  return instante;
}

}  // namespace zn
