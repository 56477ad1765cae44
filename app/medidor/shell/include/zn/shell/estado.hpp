// The shell's one state object: the latest readings and icon, the user's
// settings, the refresh loop and the clock. Every view draws from it.
//
// Lives on the main thread, and so do all reads and writes of its fields;
// each setter of an observed field emits its *Changed signal. The blocking
// core calls of a refresh run on a worker thread of its own, never two at a
// time, and their results come back to the main thread.
#pragma once

#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "zn/ajustes/dominio.hpp"
#include "zn/ajustes/preferencias.hpp"
#include "zn/shell/aba.hpp"
#include "zn/shell/entrega.hpp"
#include "zn/shell/nucleo.hpp"
#include "zn/usage/tipos.hpp"

namespace zn::shell {

class SinalTerm;
using ajustes::Alerta;

class Estado : public QObject {
  Q_OBJECT

 public:
  struct Opcoes {
    // Base of the database and of the probe folder.
    std::filesystem::path dados;
    // Where the settings domains live.
    std::filesystem::path config;
    FabricaNucleo novo;
    // Now, in whole seconds since the Unix epoch.
    std::function<std::int64_t()> agora;
    // One minute of the refresh interval, and the clock's tick.
    std::chrono::milliseconds minuto{60'000};
    std::chrono::milliseconds tique{30'000};
    // Receives the alerts of each refresh, on the main thread.
    std::function<void(std::vector<Aviso>)> enviar;
    // Ends the process after SIGTERM has stopped the core.
    std::function<void()> sair;
    // Starts the terminal and the main application.
    Lancar lancar;
  };

  // The XDG folders, the core's meter, the system clock, no alert receiver,
  // QCoreApplication::exit(0) after SIGTERM, and detached processes.
  static Opcoes opcoesPadrao();

  // The start-up: reads the settings (copying them once from the former
  // domain), chooses the database, creates the probe folder, sets the
  // language of the main application, builds the core, shows what the
  // database holds, watches for termination and starts the clock and the
  // refresh loop, whose first refresh starts at once.
  explicit Estado(Opcoes opcoes, QObject* parent = nullptr);
  // Waits for a refresh in flight.
  ~Estado() override;

  const std::vector<Leitura>& leituras() const { return leituras_; }
  const Icone& icone() const { return icone_; }
  Aba aba() const { return aba_; }
  bool lendo() const { return lendo_; }
  const std::optional<std::string>& erroBanco() const { return erroBanco_; }
  std::int64_t agora() const { return agora_; }
  const Alerta& semanal80() const { return prefs_.semanal80; }
  const Alerta& semanal95() const { return prefs_.semanal95; }
  const Alerta& ritmada() const { return prefs_.ritmada; }
  const Alerta& cincoH() const { return prefs_.cincoH; }
  int intervaloMin() const { return prefs_.intervaloMin; }
  const std::vector<Provedor>& visiveis() const { return prefs_.visiveis; }
  const std::filesystem::path& pastaSonda() const { return pastaSonda_; }
  const std::filesystem::path& banco() const { return banco_; }
  // The period of the refresh loop.
  std::chrono::milliseconds periodo() const { return timer_.intervalAsDuration(); }

  void setAba(Aba aba);
  // Each of these saves the settings.
  void setSemanal80(Alerta a);
  void setSemanal95(Alerta a);
  void setRitmada(Alerta a);
  void setCincoH(Alerta a);
  // Kept in the fixed provider order, without repeats. A provider turned on
  // is read at once (after a refresh in flight, if any).
  void setVisiveis(const std::vector<Provedor>& provedores);
  // Clamped to 1..30, saved, and the refresh loop restarted with an
  // immediate refresh.
  void setIntervaloMin(int minutos);

  // Writes every setting, then pushes montarPrefs() to the core.
  void salvar();
  Prefs montarPrefs() const;
  // Restarts the refresh loop with the current interval; its first refresh
  // is immediate.
  void reiniciarTimer();
  // Starts one refresh unless one is in flight.
  void atualizar();
  // The latest reading of `p`, if there is one.
  std::optional<Leitura> leitura(Provedor p) const;
  // The stored usage series of `p` over the last days, read from the core
  // when first asked for after a refresh or a change of providers, so
  // nothing is read while no view shows it.
  const std::vector<SerieUso>& historico(Provedor p);
  // Whether the chart shows window `janela` of `p`: the session and the
  // weekly window unless hidden, per-model windows when chosen (all of
  // them for a provider that has neither).
  bool noGrafico(Provedor p, const std::string& janela) const;
  // `p`'s tokens and cost per day over the last `dias` days, read like the
  // history: when first asked for after a refresh.
  const std::vector<LinhaRelatorio>& tokensPorDia(Provedor p, unsigned dias);
  void alternarNoGrafico(Provedor p, const std::string& janela);
  // Opens the provider's tool in the user's terminal inside pastaSonda, so
  // the user can confirm the folder once; nothing happens when the tool is
  // not found or the script cannot be written. When no terminal is found
  // at all, semTerminal(p) says so instead.
  void abrirNoTerminal(Provedor p);
  // Why "Open in Terminal" for `p` could not open anything: no terminal.
  std::optional<std::string> semTerminal(Provedor p) const;
  // Opens the main application from its desktop entry, when installed.
  void abrirVarnel();

 signals:
  void leiturasChanged();
  void iconeChanged();
  void abaChanged();
  void lendoChanged();
  void erroBancoChanged();
  void agoraChanged();
  void semanal80Changed();
  void semanal95Changed();
  void ritmadaChanged();
  void cincoHChanged();
  void intervaloMinChanged();
  void visiveisChanged();
  void graficoChanged();
  void semTerminalChanged();

 private:
  struct Rodada {
    std::vector<Leitura> leituras;
    std::vector<Aviso> avisos;
    Icone icone;
  };

  void mudarAlerta(Alerta ajustes::Preferencias::*campo, Alerta valor, void (Estado::*sinal)());
  void concluir(Rodada rodada);
  void setLendo(bool lendo);
  void setAgora(std::int64_t agora);
  void gravarDefaults();

  Opcoes opcoes_;
  std::vector<Leitura> leituras_;
  Icone icone_;
  Aba aba_ = Aba::todos;
  bool lendo_ = false;
  std::optional<std::string> erroBanco_;
  std::optional<std::pair<Provedor, std::string>> semTerminal_;
  // A refresh is due once the one in flight ends.
  bool releitura_ = false;
  std::int64_t agora_ = 0;
  ajustes::Preferencias prefs_;
  std::unique_ptr<ajustes::Dominio> defaults_;
  std::filesystem::path banco_;
  std::filesystem::path pastaSonda_;
  std::map<Provedor, std::vector<SerieUso>> historico_;
  std::map<std::pair<Provedor, unsigned>, std::vector<LinhaRelatorio>> tokensPorDia_;
  // Windows whose place in the chart the user switched, as "provider/id".
  std::set<std::string> alternadas_;
  std::shared_ptr<Nucleo> medidor_;
  QTimer timer_;
  QTimer relogio_;
  SinalTerm* sinalTerm_ = nullptr;
  // The refresh worker; declared last so that it is gone before the rest.
  QThreadPool trabalhador_;
};

}  // namespace zn::shell
