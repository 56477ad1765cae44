/*
 * Reads, writes and converts the meter's alert, interval and provider settings, kept in a
 * key-value domain with one key per alert flag and percentage. lerPreferencias builds a
 * Preferencias from the domain, keeping each default when a key is absent or holds the wrong type,
 * and clamps the interval. escreverPreferencias writes the same keys back with fixed types, and
 * montarPrefs turns the settings into the core's Prefs. abrirDefaults opens the current domain
 * and, until it carries the migration marker, copies the missing settings keys once from the
 * former domain. Nothing reaches disk until the caller writes the returned domain.
 */
#include "zn/ajustes/preferencias.hpp"

#include <algorithm>
#include <string_view>

#include "zn/ajustes/caminhos.hpp"

namespace zn::ajustes {
namespace {

// Once this key is present in the current domain, the former domain is never read again.
constexpr std::string_view kMarcaMigracao = "migradoDoNomeAntigo";

// The keys copied from the former domain, in the order they are copied.
constexpr std::string_view kChavesMigradas[] = {
    "semanal80.ligado", "semanal80.pct", "semanal95.ligado", "semanal95.pct", "ritmada.ligado",
    "ritmada.pct",      "cincoH.ligado", "cincoH.pct",       "intervaloMin",  "provedores",
};

// Pairs a key prefix with a pointer to the Preferencias member it fills, so reading and writing
// loop over the same alerts and cannot drift apart.
struct Campo {
  std::string_view base;
  Alerta Preferencias::*alerta;
};

constexpr Campo kAlertas[] = {
    {"semanal80", &Preferencias::semanal80},
    {"semanal95", &Preferencias::semanal95},
    {"ritmada", &Preferencias::ritmada},
    {"cincoH", &Preferencias::cincoH},
};

std::string chave(std::string_view base, std::string_view sufixo) {
  return std::string(base) + std::string(sufixo);
}

// A switched-off alert sends no threshold; a switched-on alert at 0 still sends 0.
std::optional<double> limite(const Alerta& a) {
  return a.ligado ? std::optional<double>(a.pct) : std::nullopt;
}

}  // namespace

// Clamps in 64 bits before narrowing, so a stored 18446744073709551615 (read as the int64 maximum)
// becomes kIntervaloMaximo instead of wrapping; 0 and -4 become the minimum.
int limitarIntervalo(std::int64_t minutos) {
  return static_cast<int>(std::clamp<std::int64_t>(minutos, kIntervaloMinimo, kIntervaloMaximo));
}

// The result follows kProvedores order with each provider at most once, and ids with other
// spelling or case are dropped: ["codex", "claude", "codex", "gpt"] gives {claude, codex}.
std::vector<Provedor> visiveisDe(const std::vector<std::string>& ids) {
  std::vector<Provedor> r;
  for (const Provedor p : kProvedores) {
    if (std::find(ids.begin(), ids.end(), provedor_texto(p)) != ids.end()) r.push_back(p);
  }
  return r;
}

std::vector<Provedor> emOrdemFixa(const std::vector<Provedor>& provedores) {
  std::vector<Provedor> r;
  for (const Provedor p : kProvedores) {
    if (std::find(provedores.begin(), provedores.end(), p) != provedores.end()) r.push_back(p);
  }
  return r;
}

Preferencias lerPreferencias(const Dominio& d) {
  Preferencias p;
  for (const Campo& c : kAlertas) {
    Alerta& a = p.*c.alerta;
    // An absent or non-boolean flag reads as on, and a missing or non-numeric percentage keeps the
    // default set by Preferencias.
    a.ligado = d.booleano(chave(c.base, ".ligado")).value_or(true);
    a.pct = d.numero(chave(c.base, ".pct")).value_or(a.pct);
  }
  p.intervaloMin = limitarIntervalo(d.inteiro("intervaloMin").value_or(5));
  // An absent key, or one that is not a list of texts, keeps the default providers, but an empty
  // list hides them all.
  if (const auto ids = d.textos("provedores")) p.visiveis = visiveisDe(*ids);
  return p;
}

void escreverPreferencias(Dominio& d, const Preferencias& p) {
  for (const Campo& c : kAlertas) {
    const Alerta& a = p.*c.alerta;
    d.definirBooleano(chave(c.base, ".ligado"), a.ligado);
    d.definirNumero(chave(c.base, ".pct"), a.pct);
  }
  d.definirInteiro("intervaloMin", p.intervaloMin);
  std::vector<std::string> ids;
  // Saves in the fixed order without repeats, so what is written matches what lerPreferencias
  // would return.
  for (const Provedor v : emOrdemFixa(p.visiveis))
    ids.emplace_back(provedor_texto(v));
  d.definirTextos("provedores", ids);
}

Prefs montarPrefs(const Preferencias& p) {
  Prefs r;
  r.semanal80 = limite(p.semanal80);
  r.semanal95 = limite(p.semanal95);
  r.ritmada = limite(p.ritmada);
  r.cinco_h = limite(p.cincoH);
  r.intervalo_min = static_cast<std::uint32_t>(p.intervaloMin);
  r.provedores = p.visiveis;
  return r;
}

bool migrarPreferenciasDoNomeAntigo(Dominio& novo, const Dominio& antigo) {
  // Returns false and changes nothing once the migration has run.
  if (novo.tem(kMarcaMigracao)) return false;
  if (antigo.existe()) {
    for (const std::string_view k : kChavesMigradas) {
      // Keys already in the current domain win, and a copied value keeps its stored type, even a
      // wrong one.
      if (!novo.tem(k)) novo.copiar(antigo, k);
    }
  }
  // The marker is set even when the former domain does not exist, so later launches skip this
  // step.
  novo.definirBooleano(kMarcaMigracao, true);
  return true;
}

Dominio abrirDefaults(const std::filesystem::path& config) {
  Dominio d = Dominio::abrir(arquivoDoDominio(config, kDominio));
  // Checking here first means the former domain's file is not even opened after the migration.
  if (!d.tem(kMarcaMigracao)) {
    migrarPreferenciasDoNomeAntigo(d, Dominio::abrir(arquivoDoDominio(config, kDominioAntigo)));
  }
  return d;
}

Preferencias preferenciasSalvas(const std::filesystem::path& config) {
  // The migrated values are read, but the domain is dropped without being written, so no file is
  // created.
  return lerPreferencias(abrirDefaults(config));
}

}  // namespace zn::ajustes
