// Usage over time: each window's stored readings as continuous stretches,
// with gaps where the meter was not running and each reset drawn as a drop.
// Pure functions of their arguments: no state, safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zn/store.hpp"
#include "zn/usage/tipos.hpp"

namespace zn {

// One point of a window's series.
struct PontoUso {
  std::int64_t quando = 0;  // Unix seconds
  double usado_pct = 0;
  Origem origem = Origem::oficial;

  bool operator==(const PontoUso&) const = default;
};

// One window's usage over a span of time.
struct SerieUso {
  Provedor provedor = Provedor::claude;
  std::string janela;  // window id
  std::string rotulo;  // the reader's Portuguese base label
  std::uint32_t duracao_min = 0;
  // Stretches of readings no further apart than the gap limit, oldest
  // first; nothing is known between two stretches.
  std::vector<std::vector<PontoUso>> trechos;
  // Reset instants the readings announced that fall inside the span,
  // ascending, each once.
  std::vector<std::int64_t> reinicios;

  bool operator==(const SerieUso&) const = default;
};

// The stretches of one window from its stored readings, oldest first, read
// between `desde` and `ate`. Two readings further apart than `lacuna`
// seconds end a stretch. Where a reading announced a reset that falls before
// the next reading, the stretch holds the last figure until that instant and
// drops to 0 there, so a reset shows as a drop rather than a slope. A reset
// announced inside the span is listed even when it falls in a gap.
void preencher_serie(SerieUso& serie, const std::vector<PontoHistorico>& leituras, std::int64_t desde,
                     std::int64_t ate, std::int64_t lacuna);

// The figure of the series at `quando`: the point there, else the straight
// line between the points around it in the same stretch; none in a gap or
// outside the stretches.
std::optional<double> valor_em(const SerieUso& serie, std::int64_t quando);

}  // namespace zn
