#include "zn/usage/sonda.hpp"

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>

#include "orfao.hpp"
#include "zn/pty/manager.hpp"
#include "zn/pty/tela.hpp"

namespace zn {
namespace {

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::size_t kScrollback = 65'536;
constexpr auto kFolga = 500ms;         // quiet needed beyond the requested seconds
constexpr auto kPausaDigitar = 300ms;  // between the command and its Enter

// The screen state shared between the reading thread and the terminal's
// reader thread, behind one lock with one condition variable.
struct Compartilhado {
  std::mutex mu;
  std::condition_variable cv;
  Tela emulador;
  Relogio::time_point ultima_saida = Relogio::now();
  // When the tool was last sent a key: its answer may not have arrived yet,
  // so the quiet the waits look for counts from here too.
  Relogio::time_point ultima_tecla = Relogio::time_point::min();
  std::uint64_t bytes_recebidos = 0;
  bool terminou = false;
  // Set once, before the first spawn; the manager outlives every callback.
  PtyManager* pty = nullptr;
  std::string pane;
};

bool tem_dialogo(std::string_view texto) {
  return texto.find("trust this folder") != std::string_view::npos;
}

bool carregando(std::string_view texto) {
  return texto.find("Refreshing") != std::string_view::npos ||
         texto.find("Loading") != std::string_view::npos;
}

}  // namespace

struct Sonda::Impl {
  Provedor provedor;
  fs::path pasta;
  std::string rotulo;
  bool espera_carregar = false;
  std::atomic<bool> encerrada{false};
  std::mutex vez;
  // Held around a start, so that encerrar() never misses a tool started
  // while it runs: once it returns, no tool runs and none starts.
  std::mutex arranque;
  // The program, replaced by definir_programa() from any thread.
  mutable std::mutex mu_comando;
  plataforma::Comando comando;
  std::shared_ptr<Compartilhado> tela = std::make_shared<Compartilhado>();
  // Last member: destroyed first, so the tool is killed and the reader
  // threads have ended before the screen state goes.
  std::unique_ptr<PtyManager> pty;

  ~Impl() {
    if (pty) pty->kill_all_forcado();
  }

  LeituraSonda abrir_e_digitar(std::string_view comando_texto, bool esperar_carregar,
                               Relogio::time_point prazo);
  std::optional<EstadoLeitura> iniciar(Relogio::time_point prazo);
  std::optional<EstadoLeitura> lancar();
  plataforma::Comando programa() const {
    std::lock_guard lk(mu_comando);
    return comando;
  }
  bool esperar_silencio(std::uint64_t base, std::uint64_t extra, std::chrono::seconds quieto,
                        Relogio::time_point prazo);
  std::string texto_atual();
  std::uint64_t bytes() {
    std::lock_guard lk(tela->mu);
    return tela->bytes_recebidos;
  }
  // Writes keys to the tool, noting when.
  bool teclar(std::string_view teclas, Relogio::time_point prazo) {
    if (!pty->write(rotulo, teclas, prazo)) return false;
    std::lock_guard lk(tela->mu);
    tela->ultima_tecla = Relogio::now();
    return true;
  }
  EstadoLeitura falhar(EstadoLeitura e) {
    pty->kill_forcado(rotulo);
    return e;
  }
};

Sonda::Sonda(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Sonda::~Sonda() = default;

std::shared_ptr<Sonda> Sonda::nova_com_rotulo(Provedor provedor, plataforma::Comando comando, fs::path pasta,
                                              std::string rotulo) {
  auto impl = std::make_unique<Impl>();
  impl->provedor = provedor;
  impl->pasta = std::move(pasta);
  impl->rotulo = std::move(rotulo);
  impl->espera_carregar = provedor == Provedor::claude;

  sonda::matar_orfao(impl->pasta, impl->rotulo, comando.programa);
  impl->comando = std::move(comando);

  std::weak_ptr<Compartilhado> fraco = impl->tela;
  impl->pty = std::make_unique<PtyManager>(
      [fraco](PtyEvent evento) {
        const auto t = fraco.lock();
        if (!t) return;
        std::string respostas;
        {
          std::lock_guard lk(t->mu);
          if (auto* saida = std::get_if<PtyOutput>(&evento)) {
            t->emulador.alimentar(saida->data);
            t->bytes_recebidos += saida->data.size();
            t->ultima_saida = Relogio::now();
            respostas = t->emulador.respostas();
          } else {
            t->terminou = true;
          }
        }
        t->cv.notify_all();
        // A terminal answers the program's queries; some tools wait for it.
        // A tool that does not read loses the answers that find no room.
        if (!respostas.empty() && t->pty) t->pty->responder(t->pane, respostas);
      },
      kScrollback);
  impl->tela->pty = impl->pty.get();
  impl->tela->pane = impl->rotulo;
  return std::shared_ptr<Sonda>(new Sonda(std::move(impl)));
}

LeituraSonda Sonda::ler(std::chrono::milliseconds limite) {
  Impl& s = *impl_;
  std::lock_guard lk(s.vez);
  const auto prazo = Relogio::now() + limite;
  LeituraSonda r = s.abrir_e_digitar("/usage", s.espera_carregar, prazo);
  if (std::holds_alternative<std::string>(r)) (void)s.teclar("\x1b", prazo);
  return r;
}

void Sonda::definir_programa(plataforma::Comando comando) {
  std::lock_guard lk(impl_->mu_comando);
  impl_->comando = std::move(comando);
}

void Sonda::encerrar() {
  Impl& s = *impl_;
  s.encerrada.store(true);
  {
    std::lock_guard lk(s.arranque);
    s.pty->kill_all_forcado();
  }
  {
    std::lock_guard lk(s.tela->mu);
    s.tela->terminou = true;
  }
  s.tela->cv.notify_all();
}

std::optional<EstadoLeitura> Sonda::Impl::iniciar(Relogio::time_point prazo) {
  std::uint64_t antes;
  {
    std::lock_guard lk(tela->mu);
    tela->emulador = Tela(Tela::kLinhas, Tela::kColunas);
    tela->terminou = false;
    antes = tela->bytes_recebidos;
  }
  std::error_code ec;
  fs::create_directories(pasta, ec);
  // The tool runs in the folder. Without one the start fails here: spawning
  // would report the missing folder as a missing program, a lasting mark.
  if (!fs::is_directory(pasta, ec)) return EstadoLeitura::tempoEsgotado();

  if (auto falha = lancar()) return falha;
  if (const auto pid = pty->pid(rotulo)) {
    std::ofstream f(pasta / (rotulo + ".pid"), std::ios::binary | std::ios::trunc);
    f << *pid;
  }
  // Only the new process's output counts: what an earlier, killed one printed
  // says nothing about this one having settled.
  if (!esperar_silencio(antes, 0, std::chrono::seconds(2), prazo))
    return falhar(EstadoLeitura::tempoEsgotado());
  return std::nullopt;
}

std::optional<EstadoLeitura> Sonda::Impl::lancar() {
  std::lock_guard lk(arranque);
  if (encerrada.load()) return EstadoLeitura::tempoEsgotado();
  const plataforma::Comando c = programa();
  SpawnSpec spec;
  spec.cwd = pasta.string();
  spec.command = SpawnSpec::Command{c.programa, c.args};
  spec.cols = Tela::kColunas;
  spec.rows = Tela::kLinhas;
  const auto iniciado = pty->spawn(rotulo, std::move(spec));
  if (!iniciado) {
    return PtyManager::is_not_found(iniciado.erro()) ? EstadoLeitura::naoInstalado()
                                                     : EstadoLeitura::tempoEsgotado();
  }
  return std::nullopt;
}

LeituraSonda Sonda::Impl::abrir_e_digitar(std::string_view comando_texto, bool esperar_carregar,
                                          Relogio::time_point prazo) {
  if (encerrada.load()) return EstadoLeitura::tempoEsgotado();
  if (!pty->generation(rotulo)) {
    if (auto falha = iniciar(prazo)) return *falha;
  } else if (!esperar_silencio(0, 0, std::chrono::seconds(0), prazo)) {
    // A running tool may still be closing the previous screen, and what is
    // typed meanwhile can be lost: its screen must be quiet first.
    return falhar(EstadoLeitura::tempoEsgotado());
  }
  if (tem_dialogo(texto_atual())) return falhar(EstadoLeitura::pastaNaoConfiavel());

  if (!teclar(comando_texto, prazo)) return falhar(EstadoLeitura::tempoEsgotado());
  {
    // A pause that encerrar() cuts short.
    std::unique_lock lk(tela->mu);
    tela->cv.wait_for(lk, kPausaDigitar, [&] { return encerrada.load(); });
  }
  if (tem_dialogo(texto_atual())) return falhar(EstadoLeitura::pastaNaoConfiavel());
  // The answer is what comes after the Enter: the echo of the command (and
  // whatever a tool draws while it is typed) must not count, or a tool slow
  // to draw is read before it has.
  const std::uint64_t antes = bytes();
  if (!teclar("\r", prazo)) return falhar(EstadoLeitura::tempoEsgotado());
  if (!esperar_silencio(antes, 64, std::chrono::seconds(0), prazo))
    return falhar(EstadoLeitura::tempoEsgotado());

  std::string texto = texto_atual();
  if (esperar_carregar) {
    while (carregando(texto) && Relogio::now() < prazo) {
      const std::uint64_t base = bytes();
      if (!esperar_silencio(base, 0, std::chrono::seconds(0), prazo)) break;
      texto = texto_atual();
    }
  }
  if (tem_dialogo(texto)) return falhar(EstadoLeitura::pastaNaoConfiavel());
  return texto;
}

bool Sonda::Impl::esperar_silencio(std::uint64_t base, std::uint64_t extra, std::chrono::seconds quieto,
                                   Relogio::time_point prazo) {
  const std::uint64_t limiar = base + extra;
  const auto silencio = quieto + kFolga;
  std::unique_lock lk(tela->mu);
  for (;;) {
    if (tela->terminou && !pty->generation(rotulo)) return false;
    const auto agora = Relogio::now();
    const bool passou = tela->bytes_recebidos > limiar;
    const auto atividade = std::max(tela->ultima_saida, tela->ultima_tecla);
    if (passou && agora - atividade >= silencio) return true;
    if (agora >= prazo) return false;
    auto acordar = prazo;
    if (passou) acordar = std::min(prazo, atividade + silencio);
    tela->cv.wait_until(lk, acordar);
  }
}

std::string Sonda::Impl::texto_atual() {
  std::lock_guard lk(tela->mu);
  return tela->emulador.texto_atual();
}

}  // namespace zn
