/*
 * Chooses a colour for a usage band, a dimmed one for stale readings, and tells a light background
 * from a dark one.
 */
#include "zn/shell/cores.hpp"

#include <algorithm>

namespace zn::shell {

const CorDinamica& Cores::de(formato::CorFaixa c) {
  switch (c) {
    case formato::CorFaixa::verde:
      return verde;
    case formato::CorFaixa::ambar:
      return ambar;
    case formato::CorFaixa::vermelho:
      return vermelho;
  }
  return verde;
}

const CorDinamica& Cores::daFaixa(Faixa f, bool desatualizada) {
  return desatualizada ? apagado : de(formato::cor(f));
}

Aparencia aparenciaDoFundo(Rgb fundo) {
  const double maior = std::max({fundo.r, fundo.g, fundo.b});
  const double menor = std::min({fundo.r, fundo.g, fundo.b});
  // HSL lightness is the mean of the largest and smallest channel. For r 0.2, g 0.4, b 0.6 it is
  // 0.4, so escura; exactly 0.5 gives clara.
  return (maior + menor) / 2 < 0.5 ? Aparencia::escura : Aparencia::clara;
}

}  // namespace zn::shell
