// The meter: the one object of the core the shells hold. It reads every
// visible provider, stores the windows, runs token ingestion, and rebuilds
// readings, the icon and the alerts from the database.
//
// Every method blocks the calling thread, never throws, and may run
// concurrently with the others (the shell's refresh worker and its main
// thread). Locks: `estado` (preferences, main connection, last outcome per
// provider), `sondas`, `nao_instalados` and `banco_tokens`; the only nesting
// is banco_tokens then estado, and no lock is held while a probe or the Codex
// logs are read.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zn/idioma.hpp"
#include "zn/usage/historico.hpp"
#include "zn/usage/relatorio.hpp"
#include "zn/usage/tipos.hpp"

namespace zn {

// Seconds since the Unix epoch; 0 when the clock is before 1970.
using Relogio = std::function<std::int64_t()>;
std::int64_t agora_do_sistema() noexcept;

class Medidor {
 public:
  // Raises the open-file limit, locates the tools, opens the database twice
  // (an in-memory one replaces it when it cannot be opened; erro_banco() then
  // says why) and creates the Claude and Antigravity probes.
  static std::shared_ptr<Medidor> novo(const std::string& db, const std::string& pasta_sonda, Prefs prefs);
  // The same with an injected clock.
  static std::shared_ptr<Medidor> novo(const std::string& db, const std::string& pasta_sonda, Prefs prefs,
                                       Relogio agora);

  ~Medidor();
  Medidor(const Medidor&) = delete;
  Medidor& operator=(const Medidor&) = delete;

  // One full refresh of the visible providers: all are read at once (each
  // probe drives its own tool), so a refresh lasts as long as the slowest
  // of them; the readings come back in preference order.
  std::vector<Leitura> atualizar();
  // The readings rebuilt from the database, without reading any provider.
  std::vector<Leitura> ultimas();
  Icone icone();
  // The stored usage of every window of the visible providers (or of
  // `provedor` alone, when it is visible) read since `desde`, in preference
  // order and by window id; a pause longer than the staleness limit is a
  // gap. A window whose figure is now estimated ends with the estimate, at
  // the current time.
  std::vector<SerieUso> historico(std::int64_t desde, std::optional<Provedor> provedor = std::nullopt);
  // The tokens and cost of `provedor`'s logs on each of the last `dias`
  // local days, today included, oldest first; days without a row are left
  // out. Nothing for a provider without token logs (Antigravity).
  std::vector<LinhaRelatorio> tokens_por_dia(Provedor provedor, unsigned dias);
  // Alerts not sent before; each is recorded as sent before it is returned.
  std::vector<Aviso> avisos_novos();
  // Takes effect from the next refresh; forgets which tools were missing.
  void definir_prefs(Prefs prefs);
  // Why the database file could not be opened, in the language current at
  // construction; none when it opened.
  std::optional<std::string> erro_banco() const;
  // Stops the probes' tools; later probe readings end in tempoEsgotado.
  void encerrar();

  struct Impl;

 private:
  explicit Medidor(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Sets the core language: English for exactly "en", Portuguese otherwise.
void definir_idioma(const std::string& codigo);

// The main application's saved language in the database at `caminho`
// (read-only, never created); none when it cannot be told.
std::optional<Idioma> idioma_gravado(const std::string& caminho);

// The saved language of the database at `db` ("~" expanded), else the
// system's; sets it as current and returns "pt" or "en".
std::string idioma_do_helper(const std::string& db);

// "claude", "codex" or "antigravity".
std::string provedor_id(Provedor p);

// Where the provider's program was found; none for Codex or when missing.
std::optional<std::string> programa_de(Provedor p);

}  // namespace zn
