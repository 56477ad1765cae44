#include "zn/pty/manager.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "../processo/filho.hpp"
#include "ambiente.hpp"
#include "terminal.hpp"
#include "zn/descritor.hpp"
#include "zn/idioma.hpp"
#include "zn/plataforma.hpp"
#include "zn/pty/scrollback.hpp"
#include "zn/pty/utf8.hpp"

namespace zn {
namespace {

constexpr std::size_t kLeitura = 8192;

// A session's history, shared by the session and its reader thread.
struct Historico {
  std::mutex mutex;
  Scrollback scrollback;

  explicit Historico(std::size_t capacidade) : scrollback(capacidade) {}
};

// Tells a reader thread to stop: its session was force-killed, and a
// terminal kept open by a process outside the killed group must not keep the
// thread reading forever.
class Parada {
 public:
  static Resultado<std::shared_ptr<Parada>> criar() {
    Descritor fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!fd) return pty::erro_do_sistema("leitor do pty", errno);
    auto p = std::make_shared<Parada>();
    p->fd_ = std::move(fd);
    return p;
  }
  void sinalizar() const noexcept {
    const std::uint64_t um = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd_.get(), &um, sizeof um);
  }
  int fd() const noexcept { return fd_.get(); }

 private:
  Descritor fd_;
};

struct Sessao {
  std::optional<std::uint32_t> pid;
  // The controlling side, also the writer; shared with writes in flight,
  // which run outside the sessions lock. Non-blocking, so that a program
  // that stops reading its input cannot hold a writer.
  std::shared_ptr<const Descritor> master;
  std::shared_ptr<pty::Filho> filho;
  std::shared_ptr<Historico> historico;
  std::shared_ptr<Parada> parada;
  std::uint64_t generation = 0;
};

// What a write needs of a session, taken under the sessions lock and used
// after it is released.
struct Escrita {
  std::shared_ptr<const Descritor> fd;
  std::shared_ptr<Parada> parada;
};

Erro sem_terminal(std::string_view pane) {
  return Erro{"painel " + std::string(pane) + " sem terminal", {}, ESRCH};
}

// Milliseconds for poll until `prazo`, rounded up; -1 for no limit.
int espera_ms(std::chrono::steady_clock::time_point prazo) {
  using namespace std::chrono;
  if (prazo == steady_clock::time_point::max()) return -1;
  const auto resta = ceil<milliseconds>(prazo - steady_clock::now()).count();
  return static_cast<int>(std::clamp<decltype(resta)>(resta, 0, 60'000));
}

Erro ja_tem_terminal(std::string_view pane) {
  const std::string p(pane);
  return Erro{t("painel " + p + " já tem um terminal", "pane " + p + " already has a terminal"), {}, EBUSY};
}

Erro nao_encontrado(const std::string& programa) {
  return Erro{t(programa + " não encontrado", programa + " not found"), {}, ENOENT};
}

// Kills outside the sessions lock, then drops the session (closing its side
// of the terminal).
void matar(Sessao s) {
  s.filho->matar();
  s.parada->sinalizar();
}

}  // namespace

struct PtyManager::Nucleo {
  Nucleo(PtyCallback callback, std::size_t capacidade)
      : on_event(std::move(callback)), scrollback_capacity(capacidade) {}

  const PtyCallback on_event;
  const std::size_t scrollback_capacity;
  std::atomic<std::uint64_t> next_generation{1};

  // Guards sessoes and trabalhadores; held only for look-ups, insertions,
  // removals and writes.
  mutable std::mutex mutex;
  std::map<std::string, Sessao, std::less<>> sessoes;
  int trabalhadores = 0;  // reader and reaper threads still running
  std::condition_variable sem_trabalhadores;

  void emitir(PtyEvent e) const {
    if (on_event) on_event(std::move(e));
  }

  void trabalho_terminado() {
    std::lock_guard trava(mutex);
    --trabalhadores;
    sem_trabalhadores.notify_all();
  }

  // Runs `corpo` on a new thread counted in `trabalhadores`; false when the
  // thread could not be started (corpo has not run).
  template <class Corpo>
  static bool em_segundo_plano(const std::shared_ptr<Nucleo>& nucleo, Corpo corpo) {
    {
      std::lock_guard trava(nucleo->mutex);
      ++nucleo->trabalhadores;
    }
    try {
      std::thread([nucleo, corpo = std::move(corpo)]() mutable {
        corpo();
        nucleo->trabalho_terminado();
      }).detach();
      return true;
    } catch (const std::system_error&) {
      nucleo->trabalho_terminado();
      return false;
    }
  }

  // The pane's writer, looked up under the lock; none without a session.
  std::optional<Escrita> escrita(std::string_view pane) const;

  static void ler(const std::shared_ptr<Nucleo>& nucleo, const std::string& pane, std::uint64_t geracao,
                  Descritor leitor, std::shared_ptr<pty::Filho> filho, std::shared_ptr<Historico> historico,
                  std::shared_ptr<Parada> parada);
};

void PtyManager::Nucleo::ler(const std::shared_ptr<Nucleo>& nucleo, const std::string& pane,
                             std::uint64_t geracao, Descritor leitor, std::shared_ptr<pty::Filho> filho,
                             std::shared_ptr<Historico> historico, std::shared_ptr<Parada> parada) {
  Utf8Chunker chunker;
  char buf[kLeitura];
  pollfd fds[2] = {{leitor.get(), POLLIN, 0}, {parada->fd(), POLLIN, 0}};
  while (true) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents != 0) break;
    const ssize_t n = ::read(leitor.get(), buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // End of stream: Linux reports EIO once no process holds the terminal.
    if (n <= 0) break;
    const std::string_view bytes(buf, static_cast<std::size_t>(n));
    {
      std::lock_guard trava(historico->mutex);
      historico->scrollback.push(bytes);
    }
    std::string texto = chunker.push(bytes);
    if (!texto.empty()) nucleo->emitir(PtyOutput{pane, std::move(texto)});
  }
  leitor.fechar();
  const std::uint32_t code = filho->esperar();

  std::optional<Sessao> minha;
  {
    std::lock_guard trava(nucleo->mutex);
    const auto it = nucleo->sessoes.find(pane);
    if (it != nucleo->sessoes.end() && it->second.generation == geracao) {
      minha = std::move(it->second);
      nucleo->sessoes.erase(it);
    }
  }
  // A session force-killed (or replaced) meanwhile gets no exit event.
  if (!minha) return;
  std::string historia;
  {
    std::lock_guard trava(historico->mutex);
    historia = historico->scrollback.snapshot();
  }
  nucleo->emitir(PtyExit{pane, std::move(historia), code});
}

PtyManager::PtyManager(PtyCallback on_event, std::size_t scrollback_capacity)
    : nucleo_(std::make_shared<Nucleo>(std::move(on_event), scrollback_capacity)) {}

PtyManager::~PtyManager() {
  kill_all_forcado();
  std::unique_lock trava(nucleo_->mutex);
  nucleo_->sem_trabalhadores.wait(trava, [&] { return nucleo_->trabalhadores == 0; });
}

Resultado<Nada> PtyManager::spawn(const std::string& pane, SpawnSpec spec) {
  {
    std::lock_guard trava(nucleo_->mutex);
    if (nucleo_->sessoes.contains(pane)) return ja_tem_terminal(pane);
  }

  std::string path = plataforma::path_para_filho();
  for (const auto& [nome, valor] : spec.env) {
    if (nome == "PATH") path = valor;
  }

  pty::Lancamento lancamento;
  std::vector<std::pair<std::string, std::string>> extra;
  if (spec.command) {
    const auto resolvido = plataforma::resolver_executavel(spec.command->programa, path);
    if (!resolvido) return nao_encontrado(spec.command->programa);
    plataforma::Comando c = plataforma::comando_para_executavel(*resolvido, spec.command->args);
    lancamento.programa = std::move(c.programa);
    lancamento.args = std::move(c.args);
    extra = std::move(c.env);
  } else {
    plataforma::Comando shell = plataforma::shell_padrao();
    // posix_spawn takes a path; a bare shell name is looked up like a command.
    const auto resolvido = plataforma::resolver_executavel(shell.programa, path);
    lancamento.programa = resolvido ? resolvido->string() : shell.programa;
    lancamento.args = std::move(shell.args);
    lancamento.args.emplace_back("-l");
  }

  const std::uint16_t cols = std::max<std::uint16_t>(spec.cols, 1);
  const std::uint16_t rows = std::max<std::uint16_t>(spec.rows, 1);
  auto terminal = pty::abrir_terminal(rows, cols);
  if (!terminal) return terminal.erro();

  lancamento.pasta = spec.cwd;
  lancamento.ambiente =
      pty::montar_ambiente(pty::ambiente_da_aplicacao(), spec.env, path, extra, &pty::locale_do_usuario);
  auto filho = pty::Filho::no_terminal(lancamento, terminal->escravo);
  if (!filho) return filho.erro();

  // The reader's copy shares the flag: it reads only what poll announced.
  const int flags = ::fcntl(terminal->master.get(), F_GETFL);
  if (flags < 0 || ::fcntl(terminal->master.get(), F_SETFL, flags | O_NONBLOCK) != 0)
    return pty::erro_do_sistema("escritor do pty", errno);
  Descritor leitor(::fcntl(terminal->master.get(), F_DUPFD_CLOEXEC, 0));
  if (!leitor) return pty::erro_do_sistema("leitor do pty", errno);
  auto parada = Parada::criar();
  if (!parada) return parada.erro();

  auto historico = std::make_shared<Historico>(nucleo_->scrollback_capacity);
  if (!spec.scrollback.empty()) {
    historico->scrollback.push(spec.scrollback);
    historico->scrollback.push("\x1b[0m\r\n");
  }
  historico->scrollback.push("\x1b]7717;" + std::to_string(cols) + ";" + std::to_string(rows) + "\x07");

  const std::uint64_t geracao = nucleo_->next_generation.fetch_add(1);
  std::shared_ptr<pty::Filho> processo = std::move(filho).valor();
  bool inserida = false;
  {
    std::lock_guard trava(nucleo_->mutex);
    if (!nucleo_->sessoes.contains(pane)) {
      nucleo_->sessoes.emplace(pane, Sessao{static_cast<std::uint32_t>(processo->pid()),
                                            std::make_shared<const Descritor>(std::move(terminal->master)),
                                            processo, historico, *parada, geracao});
      inserida = true;
    }
  }
  if (!inserida) {
    // Another spawn on this pane won while this child was starting. Without
    // a thread, the last reference to the child reaps it right here.
    processo->matar();
    Nucleo::em_segundo_plano(nucleo_, [processo] { processo->esperar(); });
    return ja_tem_terminal(pane);
  }

  const bool lendo =
      Nucleo::em_segundo_plano(nucleo_, [nucleo = nucleo_, pane, geracao, leitor = std::move(leitor),
                                         processo, historico, parada = *parada]() mutable {
        Nucleo::ler(nucleo, pane, geracao, std::move(leitor), std::move(processo), std::move(historico),
                    std::move(parada));
      });
  if (!lendo) {
    std::optional<Sessao> s;
    {
      std::lock_guard trava(nucleo_->mutex);
      const auto it = nucleo_->sessoes.find(pane);
      if (it != nucleo_->sessoes.end() && it->second.generation == geracao) {
        s = std::move(it->second);
        nucleo_->sessoes.erase(it);
      }
    }
    if (s) matar(std::move(*s));
    return pty::erro_do_sistema("leitor do pty", EAGAIN);
  }
  return Nada{};
}

std::optional<Escrita> PtyManager::Nucleo::escrita(std::string_view pane) const {
  std::lock_guard trava(mutex);
  const auto it = sessoes.find(pane);
  if (it == sessoes.end()) return std::nullopt;
  return Escrita{it->second.master, it->second.parada};
}

Resultado<Nada> PtyManager::write(std::string_view pane, std::string_view bytes,
                                  std::chrono::steady_clock::time_point prazo) {
  const auto e = nucleo_->escrita(pane);
  if (!e) return sem_terminal(pane);
  const int fd = e->fd->get();
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN) {
      const int erro = errno;
      return Erro{std::system_category().message(erro), {}, erro};
    }
    // The program's input is full: wait for room, for a kill, or for the end.
    pollfd fds[2] = {{fd, POLLOUT, 0}, {e->parada->fd(), POLLIN, 0}};
    const int r = ::poll(fds, 2, espera_ms(prazo));
    if (r < 0 && errno != EINTR) {
      const int erro = errno;
      return Erro{std::system_category().message(erro), {}, erro};
    }
    if (fds[1].revents != 0) return sem_terminal(pane);
    if (r == 0 && std::chrono::steady_clock::now() >= prazo)
      return Erro{std::system_category().message(ETIMEDOUT), {}, ETIMEDOUT};
  }
  return Nada{};
}

std::size_t PtyManager::responder(std::string_view pane, std::string_view bytes) {
  const auto e = nucleo_->escrita(pane);
  if (!e) return 0;
  std::size_t escritos = 0;
  while (escritos < bytes.size()) {
    const ssize_t n = ::write(e->fd->get(), bytes.data() + escritos, bytes.size() - escritos);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    escritos += static_cast<std::size_t>(n);
  }
  return escritos;
}

std::optional<std::uint32_t> PtyManager::pid(std::string_view pane) const {
  std::lock_guard trava(nucleo_->mutex);
  const auto it = nucleo_->sessoes.find(pane);
  return it == nucleo_->sessoes.end() ? std::nullopt : it->second.pid;
}

std::optional<std::uint64_t> PtyManager::generation(std::string_view pane) const {
  std::lock_guard trava(nucleo_->mutex);
  const auto it = nucleo_->sessoes.find(pane);
  if (it == nucleo_->sessoes.end()) return std::nullopt;
  return it->second.generation;
}

void PtyManager::kill_forcado(std::string_view pane) {
  std::optional<Sessao> s;
  {
    std::lock_guard trava(nucleo_->mutex);
    const auto it = nucleo_->sessoes.find(pane);
    if (it == nucleo_->sessoes.end()) return;
    s = std::move(it->second);
    nucleo_->sessoes.erase(it);
  }
  matar(std::move(*s));
}

void PtyManager::kill_all_forcado() {
  std::map<std::string, Sessao, std::less<>> todas;
  {
    std::lock_guard trava(nucleo_->mutex);
    todas.swap(nucleo_->sessoes);
  }
  for (auto& [pane, s] : todas)
    matar(std::move(s));
}

bool PtyManager::is_not_found(const Erro& erro) noexcept {
  return erro.codigo == ENOENT;
}

}  // namespace zn
