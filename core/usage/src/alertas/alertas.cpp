#include <algorithm>

#include "../limites/internos.hpp"
#include "zn/usage/alertas.hpp"
#include "zn/usage/limites.hpp"

namespace zn {
namespace {

// Providers report reset instants with some jitter between readings (rounded
// screen times, clock drift), so instants this close count as the same window
// period; a reset that moved further starts a new period and re-arms the alert.
constexpr std::uint64_t kMesmoPeriodoS = 1800;

bool mesmo_periodo(const std::optional<std::int64_t>& a, const std::optional<std::int64_t>& b) noexcept {
  if (!a || !b) return !a && !b;
  // The distance taken in unsigned arithmetic cannot overflow.
  const auto ua = static_cast<std::uint64_t>(*a);
  const auto ub = static_cast<std::uint64_t>(*b);
  return (*a > *b ? ua - ub : ub - ua) < kMesmoPeriodoS;
}

bool ja_avisado(const Aviso& novo, const std::vector<Aviso>& ja_avisados) {
  return std::any_of(ja_avisados.begin(), ja_avisados.end(),
                     [&](const Aviso& a) { return mesmo_aviso(a, novo); });
}

bool atinge(double usado_pct, const std::optional<double>& limite) {
  return limite && usado_pct >= *limite;
}

}  // namespace

bool mesmo_aviso(const Aviso& a, const Aviso& b) noexcept {
  return a.provedor == b.provedor && a.janela == b.janela && a.limite == b.limite &&
         mesmo_periodo(a.reinicia_em, b.reinicia_em);
}

std::vector<Aviso> alertas(const std::vector<Leitura>& leituras, const Prefs& prefs,
                           const std::vector<Aviso>& ja_avisados, std::int64_t agora) {
  std::vector<Aviso> novos;
  for (const Leitura& l : leituras) {
    // Stale or failed readings show stored figures, which may describe a
    // period that has already ended.
    if (!l.estado.e_ok() || l.desatualizada) continue;
    if (std::find(prefs.provedores.begin(), prefs.provedores.end(), l.provedor) == prefs.provedores.end()) {
      continue;
    }
    for (const Janela& j : l.janelas) {
      // A window whose reset is not ahead has ended: its figures belong to a
      // period that is over (a log from days ago, a stored reading).
      if (!j.reinicia_em || *j.reinicia_em <= agora) continue;
      const auto produzir = [&](std::string limite, std::optional<std::int64_t> acaba_em) {
        Aviso a{l.provedor, j.id, std::move(limite), j.reinicia_em, {}};
        if (ja_avisado(a, ja_avisados)) return;
        a.texto = texto_aviso(l.provedor, j, a.limite, *j.reinicia_em, agora, acaba_em);
        novos.push_back(std::move(a));
      };

      if (j.id == "5h") {
        if (atinge(j.usado_pct, prefs.cinco_h)) produzir("5h-95", std::nullopt);
        continue;
      }
      if (!e_semanal(j)) continue;
      if (atinge(j.usado_pct, prefs.semanal95)) {
        produzir("95", std::nullopt);
      } else if (atinge(j.usado_pct, prefs.semanal80)) {
        produzir("80", std::nullopt);
      }
      if (prefs.ritmada) {
        const auto ritmada = ritmada_de(j, agora);
        if (ritmada && *ritmada > *prefs.ritmada) produzir("ritmada", acaba_em_de(j, agora));
      }
    }
  }
  return novos;
}

}  // namespace zn
