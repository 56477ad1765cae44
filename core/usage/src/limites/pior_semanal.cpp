#include "zn/usage/limites.hpp"

namespace zn {
namespace {

struct Candidata {
  const Janela* janela;
  std::optional<double> ritmada;
};

// Ranks by having a pace, then the pace, then the used percentage. Written
// with `>` only, so a value that is not a number never ranks higher.
bool acima_de(const Candidata& a, const Candidata& b) {
  if (a.ritmada.has_value() != b.ritmada.has_value()) return a.ritmada.has_value();
  if (a.ritmada) {
    if (*a.ritmada > *b.ritmada) return true;
    if (*b.ritmada > *a.ritmada) return false;
  }
  return a.janela->usado_pct > b.janela->usado_pct;
}

}  // namespace

std::optional<Janela> pior_semanal(const Leitura& leitura, std::int64_t agora) {
  std::optional<Candidata> pior;
  for (const Janela& j : leitura.janelas) {
    if (!j.id.starts_with("semanal")) continue;
    const Candidata c{&j, ritmada_de(j, agora)};
    // Ties go to the later window.
    if (!pior || !acima_de(*pior, c)) pior = c;
  }
  if (!pior) return std::nullopt;
  return *pior->janela;
}

}  // namespace zn
