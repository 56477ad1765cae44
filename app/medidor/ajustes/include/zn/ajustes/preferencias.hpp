// The desktop shell's settings: four alerts, the refresh interval and the
// visible providers, as kept in its settings domain, and the core's Prefs
// built from them. The command line reads the same settings.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "zn/ajustes/dominio.hpp"
#include "zn/usage/tipos.hpp"

namespace zn::ajustes {

// One alert: on or off, and its threshold in percent.
struct Alerta {
  bool ligado = true;
  double pct = 0;

  bool operator==(const Alerta&) const = default;
};

inline constexpr int kIntervaloMinimo = 1;
inline constexpr int kIntervaloMaximo = 30;

// The settings, with the defaults used for every key that is absent or of
// another type.
struct Preferencias {
  Alerta semanal80{true, 80};
  Alerta semanal95{true, 95};
  Alerta ritmada{true, 100};
  Alerta cincoH{true, 95};
  int intervaloMin = 5;  // always within kIntervaloMinimo..kIntervaloMaximo
  // Always in the fixed order claude, codex, antigravity, without repeats.
  std::vector<Provedor> visiveis{Provedor::claude, Provedor::codex, Provedor::antigravity};

  bool operator==(const Preferencias&) const = default;
};

// `minutos` clamped to 1..30.
int limitarIntervalo(std::int64_t minutos);

// The providers of the fixed order whose id text occurs in `ids`: order,
// repeats and texts that are no provider id have no effect.
std::vector<Provedor> visiveisDe(const std::vector<std::string>& ids);
// The same for a list of providers.
std::vector<Provedor> emOrdemFixa(const std::vector<Provedor>& provedores);

// Reads every key ("semanal80.ligado", "semanal80.pct", ..., "intervaloMin",
// "provedores"); absent keys and values of another type give the defaults.
Preferencias lerPreferencias(const Dominio& d);

// Sets every key in `d` (the file is written by Dominio::gravar).
void escreverPreferencias(Dominio& d, const Preferencias& p);

// The core's preferences: each threshold is the alert's pct when it is on
// and absent when it is off; the interval and a copy of the visible providers.
Prefs montarPrefs(const Preferencias& p);

// Copies, once, the settings keys that `novo` lacks from the former domain
// `antigo` (when it exists), unchanged, and marks `novo` as migrated even
// when there was nothing to copy. `antigo` is never changed. False when the
// marker was already there and nothing was done.
bool migrarPreferenciasDoNomeAntigo(Dominio& novo, const Dominio& antigo);

// The shell's settings domain under `config`, with the copy from the former
// domain applied in memory when it has not run yet: alterado() then tells
// the caller that the domain should be written.
Dominio abrirDefaults(const std::filesystem::path& config);

// The settings as the shell would read them at start-up, without writing
// anything: for readers such as the command line.
Preferencias preferenciasSalvas(const std::filesystem::path& config);

}  // namespace zn::ajustes
