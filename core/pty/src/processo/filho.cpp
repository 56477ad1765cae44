/*
 * Starts children with posix_spawn and tracks them until they are reaped. Preparo owns the
 * attribute and file-action objects and records the first failing setup step. no_terminal and
 * com_saida add their own signal, session or group and descriptor actions, then lancar appends the
 * shared actions and spawns. Filho puts killing and reaping under one mutex, so signals go out
 * only before the child is reaped, and its destructor kills and reaps a child nobody waited for.
 */
#include "filho.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <system_error>

extern char** environ;

namespace zn::pty {
namespace {

// argv or envp for posix_spawn: pointers into strings that outlive it.
std::vector<char*> ponteiros(const std::vector<std::string>& textos, const std::string* primeiro = nullptr) {
  std::vector<char*> p;
  // Two extra slots: one for the optional leading program name and one for the terminating null.
  p.reserve(textos.size() + 2);
  // posix_spawn takes char* const[] but does not write through it; the strings must stay alive
  // until the call returns.
  if (primeiro != nullptr) p.push_back(const_cast<char*>(primeiro->c_str()));
  for (const auto& t : textos)
    p.push_back(const_cast<char*>(t.c_str()));
  p.push_back(nullptr);
  return p;
}

// posix_spawn's attribute and file-action objects, destroyed on every path.
struct Preparo {
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t acoes;
  // Holds the first nonzero error from any setup call; iniciado tells whether the destroy calls
  // must run.
  int erro = 0;
  bool iniciado = false;

  Preparo() {
    erro = posix_spawnattr_init(&attr);
    if (erro != 0) return;
    erro = posix_spawn_file_actions_init(&acoes);
    if (erro != 0) {
      posix_spawnattr_destroy(&attr);
      return;
    }
    iniciado = true;
  }
  ~Preparo() {
    if (iniciado) {
      posix_spawn_file_actions_destroy(&acoes);
      posix_spawnattr_destroy(&attr);
    }
  }
  Preparo(const Preparo&) = delete;
  Preparo& operator=(const Preparo&) = delete;

  // The child starts with default signal handling and nothing blocked,
  // whatever the application changed for itself.
  void sinais_padrao(short flags) {
    sigset_t vazio, todos;
    sigemptyset(&vazio);
    sigfillset(&todos);
    passo(posix_spawnattr_setsigmask(&attr, &vazio));
    passo(posix_spawnattr_setsigdefault(&attr, &todos));
    passo(posix_spawnattr_setflags(
        &attr, static_cast<short>(flags | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF)));
  }

  // Later steps still run after a failure, but only the first error is kept and reported.
  void passo(int e) {
    if (erro == 0) erro = e;
  }
};

Resultado<std::shared_ptr<Filho>> lancar(Preparo& p, const Lancamento& l) {
  // Descriptors the application inherited without close-on-exec stay out too.
  p.passo(posix_spawn_file_actions_addclosefrom_np(&p.acoes, 3));
  if (!l.pasta.empty()) p.passo(posix_spawn_file_actions_addchdir_np(&p.acoes, l.pasta.c_str()));
  if (p.erro != 0) return erro_do_sistema("iniciar processo", p.erro);
  const auto argv = ponteiros(l.args, &l.programa);
  const auto envp = ponteiros(l.ambiente);
  pid_t pid = -1;
  // posix_spawn returns the error number rather than setting errno.
  const int e = posix_spawn(&pid, l.programa.c_str(), &p.acoes, &p.attr, argv.data(), envp.data());
  if (e != 0) return erro_do_sistema("iniciar processo", e);
  return std::make_shared<Filho>(pid);
}

}  // namespace

std::vector<std::string> ambiente_da_aplicacao() {
  std::vector<std::string> env;
  // environ may be null, which yields an empty list.
  for (char** e = environ; e != nullptr && *e != nullptr; ++e)
    env.emplace_back(*e);
  return env;
}

Erro erro_do_sistema(std::string contexto, int e) {
  return Erro{std::move(contexto), {std::system_category().message(e)}, e};
}

Resultado<std::shared_ptr<Filho>> Filho::no_terminal(const Lancamento& l, const std::string& terminal) {
  Preparo p;
  if (!p.iniciado) return erro_do_sistema("iniciar processo", p.erro);
  // The new session also makes the child its process group leader, so the group kill in matar
  // reaches it and whatever it starts in that group.
  p.sinais_padrao(POSIX_SPAWN_SETSID);
  // A session leader without a terminal that opens one gets it as its
  // controlling terminal.
  p.passo(posix_spawn_file_actions_addopen(&p.acoes, 0, terminal.c_str(), O_RDWR, 0));
  // Standard output and error become copies of the terminal descriptor opened as 0.
  p.passo(posix_spawn_file_actions_adddup2(&p.acoes, 0, 1));
  p.passo(posix_spawn_file_actions_adddup2(&p.acoes, 0, 2));
  return lancar(p, l);
}

Resultado<std::shared_ptr<Filho>> Filho::com_saida(const Lancamento& l, int saida) {
  Preparo p;
  if (!p.iniciado) return erro_do_sistema("iniciar processo", p.erro);
  p.sinais_padrao(POSIX_SPAWN_SETPGROUP);
  // Group 0 means a new group whose id is the child's pid, which the kill(-pid) in matar relies
  // on.
  p.passo(posix_spawnattr_setpgroup(&p.attr, 0));
  p.passo(posix_spawn_file_actions_addopen(&p.acoes, 0, "/dev/null", O_RDONLY, 0));
  p.passo(posix_spawn_file_actions_adddup2(&p.acoes, saida, 1));
  p.passo(posix_spawn_file_actions_addopen(&p.acoes, 2, "/dev/null", O_WRONLY, 0));
  return lancar(p, l);
}

Filho::~Filho() {
  bool colhido;
  {
    std::lock_guard trava(mutex_);
    colhido = colhido_;
  }
  if (!colhido) {
    // Reached only when no esperar completed; the kill makes the child end, so the wait that
    // follows returns.
    matar();
    esperar();
  }
}

void Filho::matar() noexcept {
  std::lock_guard trava(mutex_);
  if (colhido_) return;
  ::kill(-pid_, SIGKILL);
  ::kill(pid_, SIGKILL);
}

std::uint32_t Filho::esperar() noexcept {
  // Wait without reaping first, so that matar() can still signal the
  // (zombie) child safely while this thread blocks.
  siginfo_t info{};
  // WNOWAIT leaves the child a zombie, so its pid stays reserved while matar may still signal it.
  // The mutex is taken only after the child has ended, so matar never waits behind a long block
  // here.
  while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) == -1 && errno == EINTR) {
  }
  std::lock_guard trava(mutex_);
  // Another thread already reaped the child, so its stored code is reused.
  if (colhido_) return codigo_;
  int status = 0;
  pid_t r;
  while ((r = ::waitpid(pid_, &status, 0)) == -1 && errno == EINTR) {
  }
  colhido_ = true;
  if (r != pid_) {
    codigo_ = 1;
  } else if (WIFEXITED(status)) {
    codigo_ = static_cast<std::uint32_t>(WEXITSTATUS(status));
  } else if (WIFSIGNALED(status)) {
    // Example: SIGKILL (9) gives 137.
    codigo_ = 128u + static_cast<std::uint32_t>(WTERMSIG(status));
  }
  return codigo_;
}

}  // namespace zn::pty
