// Stretches and resets of one window's history.
#include "zn/usage/historico.hpp"

#include <algorithm>

namespace zn {

// Rebuilds the series from scratch from readings taken in the order given. Only readings in
// [desde, ate] count. A reading more than `lacuna` seconds after the previous kept one starts a
// new stretch. For example, with lacuna 180, readings at 0, 100 and 400 give the stretches {0,
// 100} and {400}.
void preencher_serie(SerieUso& serie, const std::vector<PontoHistorico>& leituras, std::int64_t desde,
                     std::int64_t ate, std::int64_t lacuna) {
  serie.trechos.clear();
  serie.reinicios.clear();
  const PontoHistorico* anterior = nullptr;
  for (const PontoHistorico& p : leituras) {
    if (p.lido_em < desde || p.lido_em > ate) continue;
    if (p.reinicia_em && *p.reinicia_em >= desde && *p.reinicia_em <= ate) {
      serie.reinicios.push_back(*p.reinicia_em);
    }
    // Both instants lie between `desde` and `ate`: no overflow.
    const bool continua = anterior && p.lido_em - anterior->lido_em <= lacuna;
    // A reset that the previous reading announced, falling after it and no later than this one,
    // adds two points at the reset instant: the old figure and then 0. The line then drops
    // straight down instead of sloping across the reset.
    if (!continua) {
      serie.trechos.emplace_back();
    } else if (anterior->reinicia_em && *anterior->reinicia_em > anterior->lido_em &&
               *anterior->reinicia_em <= p.lido_em) {
      const std::int64_t r = *anterior->reinicia_em;
      serie.trechos.back().push_back({r, anterior->usado_pct, Origem::oficial});
      serie.trechos.back().push_back({r, 0, Origem::oficial});
    }
    serie.trechos.back().push_back({p.lido_em, p.usado_pct, Origem::oficial});
    anterior = &p;
  }
  // Many readings report the same reset, so the list is sorted and duplicates are dropped.
  std::sort(serie.reinicios.begin(), serie.reinicios.end());
  serie.reinicios.erase(std::unique(serie.reinicios.begin(), serie.reinicios.end()), serie.reinicios.end());
}

// Takes the first stretch whose span covers `quando` and interpolates linearly between its
// neighbouring points. For example, between (100, 20) and (200, 40), the value at 150 is 20 + 20 ×
// 0.5 = 30. Gaps between stretches give nullopt.
std::optional<double> valor_em(const SerieUso& serie, std::int64_t quando) {
  for (const auto& trecho : serie.trechos) {
    if (trecho.empty() || quando < trecho.front().quando || quando > trecho.back().quando) continue;
    // The last point at or before `quando`: at a drop, the figure after it.
    const auto depois = std::upper_bound(trecho.begin(), trecho.end(), quando,
                                         [](std::int64_t t, const PontoUso& p) { return t < p.quando; });
    const PontoUso& a = *(depois - 1);
    // An exact hit, or the stretch's last point, is returned as is; this also avoids dividing by a
    // zero interval.
    if (a.quando == quando || depois == trecho.end()) return a.usado_pct;
    const PontoUso& b = *depois;
    const double f = static_cast<double>(quando - a.quando) / static_cast<double>(b.quando - a.quando);
    return a.usado_pct + (b.usado_pct - a.usado_pct) * f;
  }
  return std::nullopt;
}

}  // namespace zn
