#include "limites/internos.hpp"
#include "zn/usage/limites.hpp"

namespace zn {

Icone icone_de(const std::vector<Leitura>& leituras, std::int64_t agora) {
  const Janela* escolhida = nullptr;
  double maior = 0;
  // Stale and failed readings count too: their stored windows are still the
  // best knowledge of how the week is going.
  for (const Leitura& l : leituras) {
    for (const Janela& j : l.janelas) {
      if (!e_semanal(j)) continue;
      const auto r = ritmada_de(j, agora);
      if (!r || !(*r > 100)) continue;
      if (escolhida == nullptr || *r >= maior) {  // ties go to the later window
        escolhida = &j;
        maior = *r;
      }
    }
  }
  if (escolhida == nullptr) return Icone{};
  const Faixa faixa = maior > 120 || escolhida->usado_pct >= 80 ? Faixa::acima : Faixa::atencao;
  return Icone{std::to_string(arredondar(escolhida->usado_pct)) + "%", faixa};
}

}  // namespace zn
