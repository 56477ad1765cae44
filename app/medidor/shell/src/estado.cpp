/*
 * Estado holds the popup's state: preferences from the defaults domain, the core's latest readings
 * and icon, the clock, the tab and the chart toggles. The core is built with starting prefs and
 * then given the saved ones; each setter saves to disk and passes the result to the core through
 * salvar. Refreshes run on a one-thread pool, one at a time guarded by lendo_, and their results
 * come back through a queued call to concluir on this object's thread. History and token rows are
 * cached per provider until the next refresh or visibility change.
 */
#include "zn/shell/estado.hpp"

#include <QCoreApplication>
#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "registro.hpp"
#include "zn/ajustes/caminhos.hpp"
#include "zn/formato.hpp"
#include "zn/shell/lingua.hpp"
#include "zn/shell/sinal_term.hpp"
#include "zn/texto.hpp"
#include "zn/usage/medidor.hpp"

namespace zn::shell {
namespace {

// How far back the popup's chart looks.
constexpr std::int64_t kDiasDeHistorico = 7;

}  // namespace

// enviar is not set here, so concluir delivers no alerts unless the caller sets it.
Estado::Opcoes Estado::opcoesPadrao() {
  Opcoes o;
  o.dados = ajustes::pastaDados();
  o.config = ajustes::pastaConfig();
  o.novo = fabricaDoMedidor();
  o.agora = agora_do_sistema;
  o.sair = [] { QCoreApplication::exit(0); };
  o.lancar = lancarDesanexado();
  return o;
}

Estado::Estado(Opcoes opcoes, QObject* parent) : QObject(parent), opcoes_(std::move(opcoes)) {
  // A single thread runs refresh tasks one after another.
  trabalhador_.setMaxThreadCount(1);
  agora_ = opcoes_.agora();

  defaults_ = std::make_unique<ajustes::Dominio>(ajustes::abrirDefaults(opcoes_.config));
  if (const auto& erro = defaults_->erroDeLeitura())
    registrar("ajustes ilegíveis, usando os padrões: " + *erro);
  if (defaults_->alterado()) gravarDefaults();  // the one-time copy from the former domain

  prefs_ = ajustes::lerPreferencias(*defaults_);

  banco_ = ajustes::bancoEm(opcoes_.dados);
  pastaSonda_ = ajustes::pastaSondaEm(opcoes_.dados);
  std::error_code ec;
  // Errors are left in ec rather than thrown.
  std::filesystem::create_directories(pastaSonda_, ec);  // the core reports what follows

  // Uses the language named in the helper's answer for this database, else the system's.
  Textos::definir(Lingua::escolher(idioma_do_helper(caminho_texto(banco_))));

  Prefs inicio;
  inicio.intervalo_min = 5;
  // Built with a 5-minute interval and then given the saved preferences at once.
  medidor_ = opcoes_.novo(caminho_texto(banco_), caminho_texto(pastaSonda_), inicio);
  medidor_->definir_prefs(montarPrefs());

  erroBanco_ = medidor_->erro_banco();
  // The core's stored readings fill the popup before the first refresh ends.
  leituras_ = medidor_->ultimas();
  icone_ = medidor_->icone();

  // Writes only when the key was present.
  if (defaults_->remover("notificacoes.diagnostico")) gravarDefaults();

  // Both handlers hold the core, not this object.
  if (const auto* app = QCoreApplication::instance()) {
    connect(app, &QCoreApplication::aboutToQuit, this, [m = medidor_] { m->encerrar(); });
  }
  sinalTerm_ = new SinalTerm(this);
  if (!sinalTerm_->ativo()) registrar("SIGTERM não será tratado");
  // The context is sinalTerm_, a child of this object, so the connection ends with it. By default
  // sair calls QCoreApplication::exit(0) after the probes stop.
  connect(sinalTerm_, &SinalTerm::recebido, sinalTerm_, [m = medidor_, sair = opcoes_.sair] {
    m->encerrar();
    registrar("SIGTERM: sondas encerradas");
    if (sair) sair();
  });

  relogio_.setInterval(opcoes_.tique);
  // Moves the clock between refreshes so relative times keep changing.
  connect(&relogio_, &QTimer::timeout, this, [this] { setAgora(opcoes_.agora()); });
  relogio_.start();

  connect(&timer_, &QTimer::timeout, this, &Estado::atualizar);
  // reiniciarTimer also refreshes at once, so building the object starts the first read.
  reiniciarTimer();
}

Estado::~Estado() {
  // The worker posts its results to this object: it must be done first.
  trabalhador_.waitForDone();
}

void Estado::setAba(Aba aba) {
  aba_ = aba;
  emit abaChanged();
}

// One path for the four alert settings: set the member through the pointer, emit its signal, save.
void Estado::mudarAlerta(Alerta ajustes::Preferencias::*campo, Alerta valor, void (Estado::*sinal)()) {
  prefs_.*campo = valor;
  emit(this->*sinal)();
  salvar();
}

void Estado::setSemanal80(Alerta a) {
  mudarAlerta(&ajustes::Preferencias::semanal80, a, &Estado::semanal80Changed);
}
void Estado::setSemanal95(Alerta a) {
  mudarAlerta(&ajustes::Preferencias::semanal95, a, &Estado::semanal95Changed);
}
void Estado::setRitmada(Alerta a) {
  mudarAlerta(&ajustes::Preferencias::ritmada, a, &Estado::ritmadaChanged);
}
void Estado::setCincoH(Alerta a) {
  mudarAlerta(&ajustes::Preferencias::cincoH, a, &Estado::cincoHChanged);
}

void Estado::setVisiveis(const std::vector<Provedor>& provedores) {
  const std::vector<Provedor> antes = prefs_.visiveis;
  prefs_.visiveis = ajustes::emOrdemFixa(provedores);
  historico_.clear();
  tokensPorDia_.clear();
  emit visiveisChanged();
  salvar();
  // A provider turned on is read at once rather than at the next interval;
  // a refresh in flight still reads the former list, so one follows it.
  const bool novo = std::any_of(prefs_.visiveis.begin(), prefs_.visiveis.end(), [&](Provedor p) {
    return std::find(antes.begin(), antes.end(), p) == antes.end();
  });
  if (!novo) return;
  if (lendo_) {
    releitura_ = true;
  } else {
    atualizar();
  }
}

void Estado::setIntervaloMin(int minutos) {
  // limitarIntervalo bounds the value before it reaches the timer.
  prefs_.intervaloMin = ajustes::limitarIntervalo(minutos);
  emit intervaloMinChanged();
  salvar();
  reiniciarTimer();
}

// Every preference change goes through here, so disk and core stay in step; a failed write is only
// logged.
void Estado::salvar() {
  ajustes::escreverPreferencias(*defaults_, prefs_);
  gravarDefaults();
  medidor_->definir_prefs(montarPrefs());
}

Prefs Estado::montarPrefs() const {
  return ajustes::montarPrefs(prefs_);
}

void Estado::reiniciarTimer() {
  timer_.stop();
  // With a minute of 60 000 ms and intervaloMin 15 the timer fires every 900 000 ms.
  timer_.setInterval(opcoes_.minuto * prefs_.intervaloMin);
  timer_.start();
  atualizar();
}

void Estado::atualizar() {
  // A call during a refresh is dropped; setVisiveis uses releitura_ when it cannot wait.
  if (lendo_) return;
  setLendo(true);
  // The task captures its own copy of the core; concluir runs on this object's thread through the
  // queued call.
  trabalhador_.start([this, m = medidor_] {
    Rodada r;
    r.leituras = m->atualizar();
    // Alerts and icon are asked for after atualizar, in this order.
    r.avisos = m->avisos_novos();
    r.icone = m->icone();
    QMetaObject::invokeMethod(
        this, [this, r = std::move(r)]() mutable { concluir(std::move(r)); }, Qt::QueuedConnection);
  });
}

void Estado::concluir(Rodada rodada) {
  // Cached chart data is dropped so it is read again with the new data.
  historico_.clear();
  tokensPorDia_.clear();
  leituras_ = std::move(rodada.leituras);
  emit leiturasChanged();
  icone_ = std::move(rodada.icone);
  emit iconeChanged();
  setAgora(opcoes_.agora());
  // Cleared before a follow-up refresh, which atualizar would otherwise skip.
  setLendo(false);
  if (opcoes_.enviar) opcoes_.enviar(std::move(rodada.avisos));
  // std::exchange clears the flag, so at most one follow-up runs per refresh.
  if (std::exchange(releitura_, false)) atualizar();
}

std::optional<Leitura> Estado::leitura(Provedor p) const {
  const auto it =
      std::find_if(leituras_.begin(), leituras_.end(), [p](const Leitura& l) { return l.provedor == p; });
  if (it == leituras_.end()) return std::nullopt;
  return *it;
}

const std::vector<SerieUso>& Estado::historico(Provedor p) {
  const auto [it, novo] = historico_.try_emplace(p);
  // Queries only on the first call per provider since the last clear, on the caller's thread, and
  // may block; an empty answer is cached too. With agora 1 000 000 the window starts at 395 200.
  if (novo) it->second = medidor_->historico(opcoes_.agora() - kDiasDeHistorico * 86'400, p);
  return it->second;
}

const std::vector<LinhaRelatorio>& Estado::tokensPorDia(Provedor p, unsigned dias) {
  const auto [it, novo] = tokensPorDia_.try_emplace({p, dias});
  // Cached per provider and day count, cleared with historico_.
  if (novo) it->second = medidor_->tokens_por_dia(p, dias);
  return it->second;
}

bool Estado::noGrafico(Provedor p, const std::string& janela) const {
  const bool alternada = alternadas_.count(std::string(provedor_texto(p)) + "/" + janela) > 0;
  bool padrao = janela == "5h" || janela == "semanal";
  if (const auto it = historico_.find(p); !padrao && it != historico_.end()) {
    // A provider with only per-model windows shows them all.
    padrao = std::none_of(it->second.begin(), it->second.end(),
                          [](const SerieUso& s) { return s.janela == "5h" || s.janela == "semanal"; });
  }
  // Shown by default are 5h and semanal, or every window of a provider whose loaded history has
  // neither; an entry in alternadas_ flips that, e.g. "claude/5h" hides it.
  return padrao != alternada;
}

void Estado::alternarNoGrafico(Provedor p, const std::string& janela) {
  const std::string chave = std::string(provedor_texto(p)) + "/" + janela;
  // A second toggle of the same window restores its default.
  if (!alternadas_.erase(chave)) alternadas_.insert(chave);
  emit graficoChanged();
}

void Estado::abrirNoTerminal(Provedor p) {
  if (!opcoes_.lancar) return;
  // Without any terminal the button would do nothing at all: the tab says so.
  const char* terminal = std::getenv("TERMINAL");
  // An empty script only checks that some terminal can be found.
  if (!terminalPara("", terminal ? std::optional<std::string>(terminal) : std::nullopt,
                    plataforma::path_para_filho())) {
    const std::string nome = formato::nome(p);
    semTerminal_ = std::pair{p, Textos::t("Não encontrei um terminal para abrir o " + nome +
                                              ": defina TERMINAL ou instale um (x-terminal-emulator)",
                                          "No terminal found to open " + nome +
                                              " in: set TERMINAL or install one (x-terminal-emulator)")};
    emit semTerminalChanged();
    return;
  }
  if (semTerminal_) {
    semTerminal_.reset();
    emit semTerminalChanged();
  }
  // Whether the launch worked is not reported.
  shell::abrirNoTerminal(pastaSonda_, p, programa_de(p), opcoes_.lancar);
}

std::optional<std::string> Estado::semTerminal(Provedor p) const {
  // The message shows only under the provider it was made for.
  if (semTerminal_ && semTerminal_->first == p) return semTerminal_->second;
  return std::nullopt;
}

void Estado::abrirVarnel() {
  if (!opcoes_.lancar) return;
  // Does nothing when the entry is absent or cannot be parsed.
  if (const auto entrada = entradaDoVarnel()) abrirEntrada(*entrada, opcoes_.lancar);
}

void Estado::setLendo(bool lendo) {
  lendo_ = lendo;
  // Emits on every call, even when the value is unchanged.
  emit lendoChanged();
}

void Estado::setAgora(std::int64_t agora) {
  agora_ = agora;
  emit agoraChanged();
}

void Estado::gravarDefaults() {
  // A failed write is only logged; the preferences in memory stay as set.
  if (const auto r = defaults_->gravar(); !r)
    registrar("não consegui gravar os ajustes: " + r.erro().texto());
}

}  // namespace zn::shell
