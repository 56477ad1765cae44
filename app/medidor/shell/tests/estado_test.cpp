/*
 * Tests the shell's state object against a fake core and injected clock, factory, sender and exit
 * callback. Its constructor reads and migrates settings, builds the core, shows stored readings
 * and starts a refresh on another thread. Later settings changes are clamped, saved and passed to
 * the core. The fake can hold a refresh so tests observe the state mid-refresh, and `esperar`
 * pumps the Qt event loop until a condition holds.
 */
#include "zn/shell/estado.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "../../../../core/usage/tests/apoio/ambiente.hpp"
#include "zn/idioma.hpp"
#include "zn/shell/lingua.hpp"

namespace zn::shell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Json = nlohmann::json;
// Short aliases for the three providers used in the expectations.
constexpr auto C = Provedor::claude;
constexpr auto X = Provedor::codex;
constexpr auto A = Provedor::antigravity;

// A core that records its calls and whose refresh can be held until the
// test lets it go.
class NucleoFalso : public Nucleo {
 public:
  // Records the call and wakes `esperar_atualizacoes`, then blocks while `segurar_` is set. The
  // state object's constructor returns while this call is held, so it runs off the test's thread.
  std::vector<Leitura> atualizar() override {
    std::unique_lock lk(mu_);
    chamadas_.push_back("atualizar");
    ++atualizacoes_;
    cv_.notify_all();
    cv_.wait(lk, [this] { return !segurar_; });
    return proximas_;
  }
  std::vector<Leitura> ultimas() override { return anotar("ultimas", guardadas_); }
  Icone icone() override { return anotar("icone", icone_); }
  std::vector<Aviso> avisos_novos() override { return anotar("avisos_novos", avisos_); }
  void definir_prefs(Prefs prefs) override {
    std::lock_guard lk(mu_);
    chamadas_.push_back("definir_prefs");
    prefs_.push_back(std::move(prefs));
  }
  std::optional<std::string> erro_banco() const override { return anotar("erro_banco", erro_); }
  void encerrar() override { anotar("encerrar", 0); }

  // Setting false releases a held refresh, because the waits in `atualizar` and here share `cv_`.
  void segurar(bool s) {
    std::lock_guard lk(mu_);
    segurar_ = s;
    cv_.notify_all();
  }
  // Waits, a bounded time, until the refresh has been called `n` times.
  bool esperar_atualizacoes(int n) {
    std::unique_lock lk(mu_);
    return cv_.wait_for(lk, 5s, [&] { return atualizacoes_ >= n; });
  }
  int atualizacoes() const {
    std::lock_guard lk(mu_);
    return atualizacoes_;
  }
  std::vector<std::string> chamadas() const {
    std::lock_guard lk(mu_);
    return chamadas_;
  }
  std::vector<Prefs> prefs() const {
    std::lock_guard lk(mu_);
    return prefs_;
  }
  void responder(std::vector<Leitura> proximas, Icone icone, std::vector<Aviso> avisos) {
    std::lock_guard lk(mu_);
    proximas_ = std::move(proximas);
    icone_ = std::move(icone);
    avisos_ = std::move(avisos);
  }

  // Tests set these directly before the state object is built, with no lock taken.
  std::vector<Leitura> guardadas_;
  std::optional<std::string> erro_;

 private:
  // Logs the call name under the lock and returns a copy of the value. Being const, it also serves
  // `erro_banco`.
  template <class T>
  T anotar(const char* nome, const T& valor) const {
    std::lock_guard lk(mu_);
    chamadas_.push_back(nome);
    return valor;
  }

  mutable std::mutex mu_;
  std::condition_variable cv_;
  mutable std::vector<std::string> chamadas_;
  std::vector<Prefs> prefs_;
  int atualizacoes_ = 0;
  bool segurar_ = false;
  std::vector<Leitura> proximas_;
  Icone icone_;
  std::vector<Aviso> avisos_;
};

class EstadoTest : public ::testing::Test {
 protected:
  // Timers and queued signals need a QCoreApplication. It is created once per process, and its
  // argc and argv are static so they outlive it.
  static void SetUpTestSuite() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char nome[] = "estado_test";
    static char* argv[] = {nome, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
  }

  teste::PastaTemporaria pasta;
  std::shared_ptr<NucleoFalso> nucleo = std::make_shared<NucleoFalso>();
  // The injected clock reads this atomic, so a test moves time by assigning it from its own
  // thread.
  std::atomic<std::int64_t> relogio{1'000'000};
  struct Criacao {
    std::string db, sonda;
    Prefs prefs;
  };
  std::optional<Criacao> criacao;
  std::vector<std::vector<Aviso>> enviados;
  int saidas = 0;
  std::vector<std::string> chamadas_na_saida;

  Estado::Opcoes opcoes() {
    Estado::Opcoes o;
    o.dados = pasta / "dados";
    o.config = pasta / "config";
    // Stores the arguments it was built with and always hands back the same fake, so tests can
    // check the paths and starting preferences.
    o.novo = [this](const std::string& db, const std::string& sonda, Prefs p) -> std::shared_ptr<Nucleo> {
      criacao = Criacao{db, sonda, std::move(p)};
      return nucleo;
    };
    o.agora = [this] { return relogio.load(); };
    o.enviar = [this](std::vector<Aviso> a) { enviados.push_back(std::move(a)); };
    // Snapshots the core's call log at exit, so the SIGTERM test can check which call came last.
    o.sair = [this] {
      ++saidas;
      chamadas_na_saida = nucleo->chamadas();
    };
    return o;
  }

  fs::path ajustes() const { return pasta / "config/com.varnel.medidor.json"; }
  Json gravado() const { return Json::parse(teste::ler_arquivo(ajustes())); }

  // Runs the event loop until `pronto` holds, for at most five seconds.
  template <class F>
  static bool esperar(F pronto) {
    const auto limite = std::chrono::steady_clock::now() + 5s;
    while (!pronto()) {
      if (std::chrono::steady_clock::now() > limite) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  static bool concluida(const Estado& e) {
    return esperar([&] { return !e.lendo(); });
  }
};

// A reading with one weekly window at `pct` and every other field fixed, so readings compare equal
// by provider and percent.
Leitura leitura(Provedor p, double pct) {
  return Leitura{p, {Janela{"semanal", "7 dias", pct, 2'000'000, 10080, Origem::oficial}}, 1, {}, false};
}

TEST_F(EstadoTest, StartUpReadsTheSettingsBuildsTheCoreAndRefreshesAtOnce) {
  teste::escrever_arquivo(pasta / "config/com.zendrol.medidor.json",
                          R"({"intervaloMin": 12, "semanal95.ligado": false})");
  teste::escrever_arquivo(ajustes(),
                          R"({"notificacoes.diagnostico": true, "provedores": ["codex", "claude"]})");
  teste::escrever_arquivo(pasta / "dados/com.zendrol.app/zendrol.db", "");
  // LANGUAGE starting with "en" makes the chosen language English.
  teste::VariavelTemporaria lingua("LANGUAGE", "en_GB");
  nucleo->guardadas_ = {leitura(X, 40)};
  nucleo->erro_ = "sem banco";
  nucleo->responder({}, Icone{"40%", Faixa::bom}, {});
  // Holds the first refresh, so the state before it ends can be checked.
  nucleo->segurar(true);

  Estado e(opcoes());
  nucleo->responder({leitura(C, 60), leitura(X, 41)}, Icone{"60%", Faixa::atencao},
                    {Aviso{C, "semanal", "80", 2'000'000, "texto"}});
  // The former database is the only one there, so it is the one used.
  ASSERT_TRUE(criacao);
  EXPECT_EQ(criacao->db, (pasta / "dados/com.zendrol.app/zendrol.db").string());
  EXPECT_EQ(criacao->sonda, (pasta / "dados/com.varnel.medidor/sonda").string());
  EXPECT_TRUE(fs::is_directory(criacao->sonda));
  Prefs inicio;
  inicio.intervalo_min = 5;
  // The core is built with the default preferences, an interval of 5. The saved interval of 12
  // arrives afterwards through definir_prefs.
  EXPECT_EQ(criacao->prefs, inicio);
  EXPECT_EQ(Textos::lingua(), Lingua::en);
  EXPECT_EQ(atual(), Idioma::en);

  // The settings: copied once from the former domain, the diagnostic key gone.
  EXPECT_EQ(e.intervaloMin(), 12);
  EXPECT_EQ(e.semanal95(), (Alerta{false, 95}));
  EXPECT_EQ(e.visiveis(), (std::vector<Provedor>{C, X}));
  const Json j = gravado();
  EXPECT_EQ(j["migradoDoNomeAntigo"], true);
  EXPECT_EQ(j["intervaloMin"], 12);
  EXPECT_FALSE(j.contains("notificacoes.diagnostico"));

  // What the database holds is shown before the first refresh ends.
  EXPECT_EQ(e.erroBanco(), "sem banco");
  EXPECT_EQ(e.leituras(), nucleo->guardadas_);
  EXPECT_EQ(e.icone(), (Icone{"40%", Faixa::bom}));
  EXPECT_EQ(e.agora(), 1'000'000);
  ASSERT_TRUE(nucleo->esperar_atualizacoes(1));
  EXPECT_TRUE(e.lendo());
  ASSERT_EQ(nucleo->prefs().size(), 1u);
  EXPECT_EQ(nucleo->prefs()[0], e.montarPrefs());
  EXPECT_EQ(nucleo->prefs()[0].intervalo_min, 12u);
  // A switched-off alert reaches the core as an absent threshold.
  EXPECT_EQ(nucleo->prefs()[0].semanal95, std::nullopt);

  relogio = 1'000'100;
  nucleo->segurar(false);
  ASSERT_TRUE(concluida(e));
  // The preferences come first, then the stored error, readings and icon are shown, then the
  // refresh runs, then new alerts and the icon are read.
  EXPECT_EQ(nucleo->chamadas(), (std::vector<std::string>{"definir_prefs", "erro_banco", "ultimas", "icone",
                                                          "atualizar", "avisos_novos", "icone"}));
  EXPECT_EQ(e.leituras(), (std::vector<Leitura>{leitura(C, 60), leitura(X, 41)}));
  EXPECT_EQ(e.icone(), (Icone{"60%", Faixa::atencao}));
  EXPECT_EQ(e.agora(), 1'000'100);
  EXPECT_EQ(e.leitura(X), leitura(X, 41));
  EXPECT_EQ(e.leitura(A), std::nullopt);
  ASSERT_EQ(enviados.size(), 1u);
  EXPECT_EQ(enviados[0], (std::vector<Aviso>{Aviso{C, "semanal", "80", 2'000'000, "texto"}}));
  // The language is process-wide, so it is set back to pt for the later tests.
  definir(Idioma::pt);
}

TEST_F(EstadoTest, TheCurrentDatabaseWinsAndASecondLaunchCopiesNothing) {
  teste::escrever_arquivo(pasta / "dados/com.zendrol.app/zendrol.db", "");
  teste::escrever_arquivo(pasta / "dados/com.varnel.app/varnel.db", "");
  { Estado e(opcoes()); }
  // When both databases exist, the current one is used instead of the former one.
  EXPECT_EQ(criacao->db, (pasta / "dados/com.varnel.app/varnel.db").string());
  // A first launch without any settings: every default, the marker written.
  EXPECT_EQ(gravado(), Json::parse(R"({"migradoDoNomeAntigo": true})"));

  teste::escrever_arquivo(pasta / "config/com.zendrol.medidor.json", R"({"intervaloMin": 12})");
  // The migration marker is already written, so the former file added now is ignored and the
  // interval stays at the default of 5.
  Estado e(opcoes());
  EXPECT_EQ(e.intervaloMin(), 5);
  ASSERT_TRUE(concluida(e));
}

TEST_F(EstadoTest, ARefreshAskedForDuringOneStartsNothing) {
  nucleo->segurar(true);
  {
    Estado e(opcoes());
    ASSERT_TRUE(nucleo->esperar_atualizacoes(1));
    ASSERT_TRUE(e.lendo());
    e.atualizar();
    e.atualizar();
    e.reiniciarTimer();
    e.setIntervaloMin(7);  // restarts the loop, whose refresh finds one in flight
    nucleo->segurar(false);
    ASSERT_TRUE(concluida(e));
    // Two refresh requests, a timer restart and an interval change during one held refresh still
    // result in a single call to the core.
    EXPECT_EQ(nucleo->atualizacoes(), 1);

    // Once it has ended, the next one starts.
    e.atualizar();
    EXPECT_TRUE(e.lendo());
    ASSERT_TRUE(concluida(e));
  }  // the worker has finished everything it was given
  EXPECT_EQ(nucleo->atualizacoes(), 2);
  // Alerts are sent once per completed refresh, even when the list is empty.
  EXPECT_EQ(enviados.size(), 2u);
}

TEST_F(EstadoTest, AnIntervalChangeIsClampedSavedOnceAndRestartsTheLoopWithARefresh) {
  Estado e(opcoes());
  ASSERT_TRUE(concluida(e));
  EXPECT_EQ(e.periodo(), 5min);
  const auto prefs_antes = nucleo->prefs().size();
  int avisos_de_mudanca = 0;
  QObject::connect(&e, &Estado::intervaloMinChanged, [&] { ++avisos_de_mudanca; });

  e.setIntervaloMin(35);
  // 35 is clamped to the upper bound of 30.
  EXPECT_EQ(e.intervaloMin(), 30);
  EXPECT_EQ(avisos_de_mudanca, 1);
  ASSERT_EQ(nucleo->prefs().size(), prefs_antes + 1);
  EXPECT_EQ(nucleo->prefs().back().intervalo_min, 30u);
  EXPECT_EQ(gravado()["intervaloMin"], 30);
  EXPECT_EQ(e.periodo(), 30min);
  EXPECT_TRUE(e.lendo());
  ASSERT_TRUE(concluida(e));
  // The interval change restarted the loop, which began with a second refresh.
  EXPECT_EQ(nucleo->atualizacoes(), 2);

  e.setIntervaloMin(0);
  // 0 is clamped to the lower bound of 1.
  EXPECT_EQ(e.intervaloMin(), 1);
  EXPECT_EQ(e.periodo(), 1min);
  ASSERT_TRUE(concluida(e));
  EXPECT_EQ(nucleo->atualizacoes(), 3);
}

TEST_F(EstadoTest, AProviderTurnedOnIsReadAtOnceEvenWhileARefreshRuns) {
  Estado e(opcoes());
  ASSERT_TRUE(concluida(e));
  const int n = nucleo->atualizacoes();
  // Turning a provider off needs no new reading, so no refresh starts.
  e.setVisiveis({C});  // only turned off: nothing to read
  EXPECT_FALSE(e.lendo());
  e.setVisiveis({C, Provedor::codex});
  EXPECT_TRUE(e.lendo());
  ASSERT_TRUE(concluida(e));
  EXPECT_EQ(nucleo->atualizacoes(), n + 1);

  // Turned on while a refresh of the former list runs: one more follows it.
  nucleo->segurar(true);
  e.atualizar();
  ASSERT_TRUE(nucleo->esperar_atualizacoes(n + 2));
  e.setVisiveis({C, Provedor::codex, Provedor::antigravity});
  // Adding a provider while the refresh is held starts nothing now; one more refresh follows once
  // it ends.
  EXPECT_EQ(nucleo->atualizacoes(), n + 2);
  nucleo->segurar(false);
  ASSERT_TRUE(esperar([&] { return nucleo->atualizacoes() == n + 3 && !e.lendo(); }));
}

TEST_F(EstadoTest, TheLoopRefreshesOnEveryPeriodAndTheClockTicks) {
  teste::escrever_arquivo(ajustes(), R"({"intervaloMin": 1})");
  auto o = opcoes();
  // Shortening the minute to 20 ms makes a 1-minute interval refresh every 20 ms. The 10 ms tick
  // copies the injected clock into `agora`.
  o.minuto = 20ms;
  o.tique = 10ms;
  Estado e(std::move(o));
  EXPECT_TRUE(esperar([&] { return nucleo->atualizacoes() >= 3; }));
  relogio = 2'000'000;
  EXPECT_TRUE(esperar([&] { return e.agora() == 2'000'000; }));
  ASSERT_TRUE(concluida(e));
}

TEST_F(EstadoTest, SettingsChangesAreSavedAndAnAlertSwitchedOffIsAnAbsentThreshold) {
  Estado e(opcoes());
  ASSERT_TRUE(concluida(e));

  e.setSemanal80({false, 80});
  e.setCincoH({true, 50});
  e.setVisiveis({A, C, C});
  // Duplicates are dropped and a fixed provider order is kept, claude before antigravity, whatever
  // order is given.
  EXPECT_EQ(e.visiveis(), (std::vector<Provedor>{C, A}));

  const Prefs p = nucleo->prefs().back();
  EXPECT_EQ(p.semanal80, std::nullopt);
  EXPECT_EQ(p.semanal95, 95.0);
  // Alerts left untouched keep their defaults, and `ritmada` is 100.
  EXPECT_EQ(p.ritmada, 100.0);
  EXPECT_EQ(p.cinco_h, 50.0);
  EXPECT_EQ(p.provedores, (std::vector<Provedor>{C, A}));

  const Json j = gravado();
  EXPECT_EQ(j["semanal80.ligado"], false);
  // The saved file keeps the percent of an alert that is switched off, so it comes back unchanged
  // when switched on again.
  EXPECT_EQ(j["semanal80.pct"], 80.0);
  EXPECT_EQ(j["cincoH.pct"], 50.0);
  EXPECT_EQ(j["provedores"], Json::parse(R"(["claude", "antigravity"])"));
  EXPECT_EQ(j["intervaloMin"], 5);

  // The next launch reads back what was saved.
  Estado outro(opcoes());
  EXPECT_EQ(outro.semanal80(), (Alerta{false, 80}));
  EXPECT_EQ(outro.visiveis(), (std::vector<Provedor>{C, A}));
  ASSERT_TRUE(concluida(outro));
}

TEST_F(EstadoTest, SigtermStopsTheCoreThenEnds) {
  Estado e(opcoes());
  ASSERT_TRUE(concluida(e));
  // raise delivers the signal to this thread at once. The test then pumps events until the exit
  // callback has run exactly once, after `encerrar`.
  ASSERT_EQ(std::raise(SIGTERM), 0);
  ASSERT_TRUE(esperar([&] { return saidas > 0; }));
  EXPECT_EQ(saidas, 1);
  ASSERT_FALSE(chamadas_na_saida.empty());
  EXPECT_EQ(chamadas_na_saida.back(), "encerrar");
}

}  // namespace
}  // namespace zn::shell
