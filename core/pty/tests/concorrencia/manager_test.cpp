// Real programs on real pseudo-terminals.
#include "zn/pty/manager.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "../../../usage/tests/apoio/ambiente.hpp"
#include "zn/idioma.hpp"

namespace zn {
namespace {

using Variavel = teste::VariavelTemporaria;

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr auto kLimite = 20s;

// Polls a condition that nothing announces (the contents of /proc), within a
// generous limit.
template <class Condicao>
bool ate_que(Condicao c) {
  const auto fim = std::chrono::steady_clock::now() + kLimite;
  while (!c()) {
    if (std::chrono::steady_clock::now() > fim) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// Every event the manager delivers, in arrival order.
class Coletor {
 public:
  PtyCallback callback() {
    return [this](PtyEvent e) {
      std::lock_guard trava(mutex_);
      eventos_.push_back(std::move(e));
      mudou_.notify_all();
    };
  }

  // The pane's exit event, waiting for it if needed.
  std::optional<PtyExit> saida_final(const std::string& pane) {
    std::unique_lock trava(mutex_);
    std::optional<PtyExit> r;
    mudou_.wait_for(trava, kLimite, [&] { return (r = exit_de(pane)).has_value(); });
    return r;
  }

  // Waits until the pane's output contains `trecho`.
  bool esperar_texto(const std::string& pane, const std::string& trecho) {
    std::unique_lock trava(mutex_);
    return mudou_.wait_for(trava, kLimite, [&] { return texto_de(pane).find(trecho) != std::string::npos; });
  }

  std::string texto(const std::string& pane) {
    std::lock_guard trava(mutex_);
    return texto_de(pane);
  }

  std::size_t exits(const std::string& pane) {
    std::lock_guard trava(mutex_);
    std::size_t n = 0;
    for (const auto& e : eventos_)
      n += std::holds_alternative<PtyExit>(e) && std::get<PtyExit>(e).pane == pane;
    return n;
  }

  // True when nothing of the pane came after its exit event.
  bool exit_por_ultimo(const std::string& pane) {
    std::lock_guard trava(mutex_);
    bool depois_do_exit = false;
    for (const auto& e : eventos_) {
      const std::string& p = std::visit([](const auto& ev) -> const std::string& { return ev.pane; }, e);
      if (p != pane) continue;
      if (depois_do_exit) return false;
      depois_do_exit = std::holds_alternative<PtyExit>(e);
    }
    return depois_do_exit;
  }

 private:
  std::string texto_de(const std::string& pane) const {
    std::string s;
    for (const auto& e : eventos_) {
      if (const auto* o = std::get_if<PtyOutput>(&e); o != nullptr && o->pane == pane) s += o->data;
    }
    return s;
  }
  std::optional<PtyExit> exit_de(const std::string& pane) const {
    for (const auto& e : eventos_) {
      if (const auto* x = std::get_if<PtyExit>(&e); x != nullptr && x->pane == pane) return *x;
    }
    return std::nullopt;
  }

  std::mutex mutex_;
  std::condition_variable mudou_;
  std::vector<PtyEvent> eventos_;
};

std::size_t entradas(const char* pasta) {
  std::size_t n = 0;
  if (DIR* d = ::opendir(pasta)) {
    while (const dirent* e = ::readdir(d))
      n += e->d_name[0] != '.';
    ::closedir(d);
  }
  return n;
}

// This process's open descriptors.
std::set<int> descritores() {
  std::set<int> r;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (const dirent* e = ::readdir(d)) {
      if (e->d_name[0] != '.' && std::atoi(e->d_name) != ::dirfd(d)) r.insert(std::atoi(e->d_name));
    }
    ::closedir(d);
  }
  return r;
}

// Processes whose parent is this process.
std::size_t filhos() {
  std::size_t n = 0;
  const std::string eu = std::to_string(::getpid());
  for (const auto& e : fs::directory_iterator("/proc")) {
    std::ifstream stat(e.path() / "stat");
    std::string linha;
    if (!std::getline(stat, linha)) continue;
    // "pid (comm) state ppid ...": comm may hold spaces, so read after ')'.
    std::istringstream resto(linha.substr(linha.rfind(')') + 1));
    std::string estado, ppid;
    resto >> estado >> ppid;
    n += ppid == eu;
  }
  return n;
}

// Ended: no such process any more, or a zombie waiting for a parent that is
// not us (an orphan's new parent may be slow to reap it).
bool terminou(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string linha;
  if (!std::getline(stat, linha)) return true;
  std::istringstream resto(linha.substr(linha.rfind(')') + 1));
  std::string estado;
  resto >> estado;
  return estado == "Z";
}

// "NAME=value" lines printed by env(1) on a terminal.
std::map<std::string, std::string> variaveis(const std::string& saida) {
  std::map<std::string, std::string> r;
  std::istringstream in(saida);
  std::string linha;
  while (std::getline(in, linha)) {
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    const std::size_t igual = linha.find('=');
    if (igual != std::string::npos) r[linha.substr(0, igual)] = linha.substr(igual + 1);
  }
  return r;
}

SpawnSpec comando(std::string programa, std::vector<std::string> args = {}) {
  SpawnSpec s;
  s.command = SpawnSpec::Command{std::move(programa), std::move(args)};
  s.cols = 120;
  s.rows = 200;
  return s;
}

SpawnSpec sh(const std::string& script) {
  return comando("/bin/sh", {"-c", script});
}

class Manager : public ::testing::Test {
 protected:
  void SetUp() override {
    char modelo[] = "/tmp/zn-pty-XXXXXX";
    ASSERT_NE(::mkdtemp(modelo), nullptr);
    pasta_ = modelo;
    definir(Idioma::pt);
  }
  void TearDown() override {
    manager_.reset();
    definir(Idioma::pt);
    std::error_code ec;
    fs::remove_all(pasta_, ec);
  }

  // Puts an executable script named `nome` in a folder of its own.
  fs::path script(const std::string& nome, const std::string& corpo) {
    const fs::path bin = pasta_ / "bin";
    fs::create_directories(bin);
    const fs::path p = bin / nome;
    std::ofstream(p) << "#!/bin/sh\n" << corpo << "\n";
    fs::permissions(p, fs::perms::owner_all);
    return p;
  }

  PtyManager& manager() { return *manager_; }

  Coletor coletor_;  // outlives the manager: callbacks may run until it is gone
  std::unique_ptr<PtyManager> manager_ = std::make_unique<PtyManager>(coletor_.callback(), 65536);
  fs::path pasta_;
};

TEST_F(Manager, OutputThenExactlyOneExitWithTheCode) {
  ASSERT_TRUE(manager().spawn("p", sh("printf 'ola\\n'; exit 7")));
  const auto fim = coletor_.saida_final("p");
  ASSERT_TRUE(fim);
  EXPECT_EQ(fim->code, 7u);
  EXPECT_EQ(coletor_.texto("p"), "ola\r\n");
  EXPECT_FALSE(manager().generation("p"));
  EXPECT_FALSE(manager().pid("p"));

  manager_.reset();  // every reader thread has ended
  EXPECT_EQ(coletor_.exits("p"), 1u);
  EXPECT_TRUE(coletor_.exit_por_ultimo("p"));
}

TEST_F(Manager, LongOutputArrivesWholeInOrderAndTheHistoryStaysBounded) {
  manager_ = std::make_unique<PtyManager>(coletor_.callback(), 4096);
  ASSERT_TRUE(manager().spawn("p", comando("/usr/bin/seq", {"1", "30000"})));
  const auto fim = coletor_.saida_final("p");
  ASSERT_TRUE(fim);
  std::string esperado;
  for (int i = 1; i <= 30000; ++i)
    esperado += std::to_string(i) + "\r\n";
  EXPECT_EQ(coletor_.texto("p"), esperado);

  // The history kept the end, from a line start, after the size mark.
  const std::string marca = "\x1b]7717;120;200\x07";
  ASSERT_TRUE(fim->scrollback.starts_with(marca));
  const std::string resto = fim->scrollback.substr(marca.size());
  EXPECT_LE(resto.size(), 4096u);
  ASSERT_TRUE(esperado.ends_with(resto));
  EXPECT_EQ(esperado[esperado.size() - resto.size() - 1], '\n');
}

TEST_F(Manager, PreloadedHistoryAndZeroSizeGiveAOneByOneTerminal) {
  SpawnSpec spec = sh("stty size");
  spec.rows = 0;
  spec.cols = 0;
  spec.scrollback = "antes";
  ASSERT_TRUE(manager().spawn("p", spec));
  const auto fim = coletor_.saida_final("p");
  ASSERT_TRUE(fim);
  EXPECT_EQ(fim->scrollback,
            "antes\x1b[0m\r\n\x1b]7717;1;1\x07"
            "1 1\r\n");
}

TEST_F(Manager, BusyPaneFailsInTheCurrentLanguageUntilKilled) {
  ASSERT_TRUE(manager().spawn("p", comando("/bin/cat")));
  const auto primeira = manager().generation("p");
  ASSERT_TRUE(primeira);
  EXPECT_TRUE(manager().pid("p"));

  const auto pt = manager().spawn("p", comando("/bin/cat"));
  ASSERT_FALSE(pt);
  EXPECT_EQ(pt.erro().texto(), "painel p já tem um terminal");
  EXPECT_FALSE(PtyManager::is_not_found(pt.erro()));
  definir(Idioma::en);
  const auto en = manager().spawn("p", comando("/bin/cat"));
  ASSERT_FALSE(en);
  EXPECT_EQ(en.erro().texto(), "pane p already has a terminal");

  manager().kill_forcado("p");
  EXPECT_FALSE(manager().generation("p"));
  manager().kill_forcado("p");  // a free pane: nothing happens
  ASSERT_TRUE(manager().spawn("p", comando("/bin/cat")));
  EXPECT_GT(*manager().generation("p"), *primeira);

  manager_.reset();  // kills the second session too
  EXPECT_EQ(coletor_.exits("p"), 0u);
  EXPECT_TRUE(ate_que([] { return filhos() == 0; }));
}

TEST_F(Manager, MissingProgramIsNotFound) {
  const auto pt = manager().spawn("p", comando("zn-programa-que-nao-existe"));
  ASSERT_FALSE(pt);
  EXPECT_TRUE(PtyManager::is_not_found(pt.erro()));
  EXPECT_EQ(pt.erro().texto(), "zn-programa-que-nao-existe não encontrado");

  definir(Idioma::en);
  const auto en = manager().spawn("p", comando("/zn/nao/existe"));
  ASSERT_FALSE(en);
  EXPECT_TRUE(PtyManager::is_not_found(en.erro()));
  EXPECT_EQ(en.erro().texto(), "/zn/nao/existe not found");

  // The program exists, its folder does not: the system's own not-found.
  SpawnSpec sem_pasta = comando("/bin/cat");
  sem_pasta.cwd = (pasta_ / "sumiu").string();
  const auto r = manager().spawn("p", sem_pasta);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.erro().mensagem, "iniciar processo");
  EXPECT_TRUE(PtyManager::is_not_found(r.erro()));

  EXPECT_FALSE(manager().generation("p"));
  EXPECT_EQ(filhos(), 0u);
}

TEST_F(Manager, WritesReachTheProgramThroughItsControllingTerminal) {
  EXPECT_EQ(manager().write("livre", "x").erro().texto(), "painel livre sem terminal");

  ASSERT_TRUE(manager().spawn("eco", sh("read linha; echo \"got:$linha\" > /dev/tty")));
  ASSERT_TRUE(manager().write("eco", "oi\n"));
  const auto eco = coletor_.saida_final("eco");
  ASSERT_TRUE(eco);
  EXPECT_NE(coletor_.texto("eco").find("got:oi\r\n"), std::string::npos);
  EXPECT_EQ(eco->code, 0u);

  // ^C becomes SIGINT for the foreground group, as in a terminal.
  ASSERT_TRUE(manager().spawn("int", sh("echo pronto; exec sleep 30")));
  ASSERT_TRUE(coletor_.esperar_texto("int", "pronto"));
  ASSERT_TRUE(manager().write("int", "\x03"));
  const auto interrompido = coletor_.saida_final("int");
  ASSERT_TRUE(interrompido);
  EXPECT_EQ(interrompido->code, 128u + 2u);
}

// A program that never reads its input: the terminal's input fills up, and
// nothing may then wait on the program while holding the manager.
TEST_F(Manager, AProgramThatDoesNotReadHoldsNoWriterAndNoLock) {
  using Relogio = std::chrono::steady_clock;
  ASSERT_TRUE(manager().spawn("p", sh("stty raw -echo; echo pronto; exec sleep 60")));
  ASSERT_TRUE(coletor_.esperar_texto("p", "pronto"));
  const std::string muito(256 * 1024, 'x');

  // Answers take what fits and drop the rest, at once. The line discipline
  // moves some of it on shortly after, making a little room again.
  EXPECT_LT(manager().responder("p", muito), muito.size());
  for (int i = 0; i < 100 && manager().responder("p", muito) > 0; ++i)
    std::this_thread::sleep_for(20ms);
  EXPECT_EQ(manager().responder("p", "\x1b[?1;2c"), 0u);
  EXPECT_EQ(manager().responder("livre", "x"), 0u);

  // A write waits for room until its deadline.
  const auto inicio = Relogio::now();
  const auto r = manager().write("p", muito, Relogio::now() + 300ms);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.erro().codigo, ETIMEDOUT);
  EXPECT_GE(Relogio::now() - inicio, 300ms);

  // One without a deadline waits, without the lock, until the session goes.
  std::promise<Resultado<Nada>> resultado;
  std::thread escritor([&] { resultado.set_value(manager().write("p", muito)); });
  auto futuro = resultado.get_future();
  EXPECT_EQ(futuro.wait_for(200ms), std::future_status::timeout);
  EXPECT_TRUE(manager().generation("p"));
  manager().kill_forcado("p");
  ASSERT_EQ(futuro.wait_for(kLimite), std::future_status::ready);
  escritor.join();
  EXPECT_EQ(futuro.get().erro().texto(), "painel p sem terminal");
}

TEST_F(Manager, ChildRunsInItsFolderWithOnlyItsTerminalOpen) {
  const std::set<int> antes = descritores();
  ASSERT_TRUE(manager().spawn("outro", comando("/bin/cat")));
  // What the manager holds for a session is closed on exec.
  for (const int fd : descritores()) {
    if (!antes.contains(fd)) {
      EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC) << fd;
    }
  }
  SpawnSpec spec = comando("/bin/ls", {"-1", "/proc/self/fd"});
  spec.cwd = pasta_.string();
  ASSERT_TRUE(manager().spawn("p", spec));
  ASSERT_TRUE(coletor_.saida_final("p"));
  // 0, 1 and 2 are the terminal; 3 is the folder ls reads.
  EXPECT_EQ(coletor_.texto("p"), "0\r\n1\r\n2\r\n3\r\n");

  ASSERT_TRUE(manager().spawn("pwd", [&] {
    SpawnSpec s = comando("/bin/pwd");
    s.cwd = pasta_.string();
    return s;
  }()));
  ASSERT_TRUE(coletor_.saida_final("pwd"));
  EXPECT_EQ(coletor_.texto("pwd"), pasta_.string() + "\r\n");
}

TEST_F(Manager, LoginShellWhenThereIsNoCommand) {
  const Variavel shell("SHELL", "/bin/sh");
  const Variavel home("HOME", pasta_.string());
  SpawnSpec spec;
  spec.cwd = pasta_.string();
  ASSERT_TRUE(manager().spawn("p", spec));
  ASSERT_TRUE(manager().write("p", "case $0 in -*) echo login;; esac; echo \"marca-$((40 + 2))\"; exit 3\n"));
  const auto fim = coletor_.saida_final("p");
  ASSERT_TRUE(fim);
  EXPECT_EQ(fim->code, 3u);
  EXPECT_NE(coletor_.texto("p").find("marca-42"), std::string::npos);
}

TEST_F(Manager, ForcedKillTakesTheGroupOfAChildIgnoringSigterm) {
  // The grandchild inherits the ignored signals, so the hang-up of the
  // terminal does not end it either: only the group kill does.
  const fs::path neto = pasta_ / "neto";
  ASSERT_TRUE(manager().spawn(
      "p", sh("trap '' TERM HUP; sleep 300 & echo $! > '" + neto.string() + "'; echo pronto; wait")));
  ASSERT_TRUE(coletor_.esperar_texto("p", "pronto"));
  const pid_t filho = static_cast<pid_t>(*manager().pid("p"));
  pid_t pid_neto = 0;
  std::ifstream(neto) >> pid_neto;
  ASSERT_GT(pid_neto, 1);
  ASSERT_FALSE(terminou(pid_neto));

  manager().kill_forcado("p");
  EXPECT_FALSE(manager().generation("p"));
  EXPECT_TRUE(ate_que([&] { return terminou(filho) && terminou(pid_neto) && filhos() == 0; }));
  if (!terminou(pid_neto)) ::kill(pid_neto, SIGKILL);  // leave nothing behind when failing

  manager_.reset();
  EXPECT_EQ(coletor_.exits("p"), 0u);
}

TEST_F(Manager, ExtraChildOfALostSpawnRaceIsKilledAndReaped) {
  // The first spawn needs the user's locale; its "defaults" stops until
  // released, while a second spawn that needs no locale takes the pane.
  ASSERT_EQ(::mkfifo((pasta_ / "entrou").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((pasta_ / "solta").c_str(), 0600), 0);
  const fs::path defaults =
      script("defaults", "echo sim > '" + (pasta_ / "entrou").string() + "'\nread x < '" +
                             (pasta_ / "solta").string() + "'\necho pt_BR");
  const Variavel path("PATH", defaults.parent_path().string() + ":" + std::getenv("PATH"));

  std::optional<Resultado<Nada>> perdedor;
  std::thread primeiro([&] {
    SpawnSpec s = comando("/bin/cat");
    s.env = {{"LANG", "C"}};
    perdedor = manager().spawn("p", s);
  });
  {
    const int entrou = ::open((pasta_ / "entrou").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(entrou, 0);
    pollfd espera{entrou, POLLIN, 0};
    const int pronto = ::poll(&espera, 1, static_cast<int>(std::chrono::milliseconds(kLimite).count()));
    ::close(entrou);
    if (pronto != 1) primeiro.detach();
    ASSERT_EQ(pronto, 1);
  }
  SpawnSpec vencedor = comando("/bin/cat");
  vencedor.env = {{"LANG", "C.UTF-8"}};
  ASSERT_TRUE(manager().spawn("p", vencedor));
  const auto geracao = manager().generation("p");
  std::ofstream(pasta_ / "solta") << "vai\n";
  primeiro.join();

  ASSERT_TRUE(perdedor);
  ASSERT_FALSE(*perdedor);
  EXPECT_EQ(perdedor->erro().texto(), "painel p já tem um terminal");
  EXPECT_EQ(manager().generation("p"), geracao);
  // Only the winner's child is left.
  EXPECT_TRUE(ate_que([] { return filhos() == 1; }));
}

TEST_F(Manager, SpawnKillCyclesLeaveDescriptorsThreadsAndChildrenAsTheyWere) {
  // One cycle first, so that threads a runtime starts once for good (the
  // thread sanitizer's background thread) are part of the baseline.
  ASSERT_TRUE(manager().spawn("aquecer", comando("/bin/cat")));
  manager().kill_forcado("aquecer");
  ASSERT_TRUE(ate_que([] { return filhos() == 0; }));
  const std::size_t fds = entradas("/proc/self/fd");
  const std::size_t threads = entradas("/proc/self/task");
  ASSERT_EQ(filhos(), 0u);

  for (int i = 0; i < 500; ++i) {
    ASSERT_TRUE(manager().spawn("ciclo", comando("/bin/cat")));
    manager().kill_forcado("ciclo");
  }
  // The path where the program ends by itself.
  for (int i = 0; i < 20; ++i) {
    const std::string pane = "fim" + std::to_string(i);
    ASSERT_TRUE(manager().spawn(pane, comando("/bin/true")));
    ASSERT_TRUE(coletor_.saida_final(pane));
  }
  EXPECT_TRUE(ate_que([&] {
    // A thread of an earlier test may still have been exiting at the start.
    return entradas("/proc/self/fd") == fds && entradas("/proc/self/task") <= threads && filhos() == 0;
  })) << "fds "
      << entradas("/proc/self/fd") << "/" << fds << ", threads " << entradas("/proc/self/task") << "/"
      << threads << ", children " << filhos();
}

// The environment a child sees, as printed by env(1).
struct CasoAmbiente {
  const char* nome;
  std::vector<std::pair<const char*, std::optional<std::string>>> aplicacao;
  std::vector<std::pair<std::string, std::string>> pedido;
  std::optional<std::string> defaults;  // body of a "defaults" command; none: no such command
  std::vector<std::pair<std::string, std::optional<std::string>>> esperado;
};

class Ambiente : public Manager, public ::testing::WithParamInterface<CasoAmbiente> {};

TEST_P(Ambiente, ChildEnvironmentFollowsTheRules) {
  const CasoAmbiente& caso = GetParam();
  std::vector<std::unique_ptr<Variavel>> app;
  for (const char* nome : {"LC_ALL", "LC_CTYPE", "LANG"})
    app.push_back(std::make_unique<Variavel>(nome, std::nullopt));
  for (const auto& [nome, valor] : caso.aplicacao)
    app.push_back(std::make_unique<Variavel>(nome, valor));
  std::string path = std::getenv("PATH");
  // Without a "defaults" command on PATH the fallback applies; the real
  // one is never on this system's PATH.
  if (caso.defaults) path = script("defaults", *caso.defaults).parent_path().string() + ":" + path;
  app.push_back(std::make_unique<Variavel>("PATH", path));

  SpawnSpec spec = comando("/usr/bin/env");
  spec.env = caso.pedido;
  ASSERT_TRUE(manager().spawn("p", spec));
  ASSERT_TRUE(coletor_.saida_final("p"));
  const auto env = variaveis(coletor_.texto("p"));

  for (const auto& [nome, valor] : caso.esperado) {
    if (valor) {
      EXPECT_EQ(env.count(nome), 1u) << nome;
      if (env.count(nome)) {
        EXPECT_EQ(env.at(nome), *valor) << nome;
      }
    } else {
      EXPECT_EQ(env.count(nome), 0u) << nome;
    }
  }
  bool path_pedido = false;
  for (const auto& [n, v] : caso.pedido)
    path_pedido |= n == "PATH";
  if (!path_pedido) {
    EXPECT_EQ(env.at("PATH"), path);
  }
  EXPECT_EQ(env.at("TERM"), "xterm-256color");
  EXPECT_EQ(env.at("COLORTERM"), "truecolor");
}

const std::optional<std::string> kSem = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Casos, Ambiente,
    ::testing::Values(
        CasoAmbiente{"PosixLangGetsTheFallbackLocale",
                     {{"LANG", "C"}},
                     {},
                     kSem,
                     {{"LANG", "en_US.UTF-8"}, {"LC_ALL", kSem}, {"LC_CTYPE", kSem}}},
        CasoAmbiente{"NoLocaleAtAllSetsLang", {}, {}, kSem, {{"LANG", "en_US.UTF-8"}, {"LC_ALL", kSem}}},
        CasoAmbiente{"Utf8InAnyCaseIsKept", {{"LANG", "pt_BR.uTf8"}}, {}, kSem, {{"LANG", "pt_BR.uTf8"}}},
        CasoAmbiente{"Utf8DashFromTheRequest",
                     {{"LANG", "C"}},
                     {{"LANG", "de_DE.Utf-8"}},
                     kSem,
                     {{"LANG", "de_DE.Utf-8"}}},
        CasoAmbiente{"UserLocaleTrimmedAndCutAtTheAt",
                     {{"LC_CTYPE", "POSIX"}, {"LANG", "pt_BR.UTF-8"}},
                     {},
                     "printf '  pt_PT@rg=ptzzzz \\n'",
                     {{"LC_CTYPE", "pt_PT.UTF-8"}, {"LANG", "pt_BR.UTF-8"}}},
        CasoAmbiente{"EmptyLcAllInTheRequestCountsAsEmpty",
                     {{"LC_ALL", "de_DE.ISO-8859-1"}, {"LANG", "C"}},
                     {{"LC_ALL", ""}},
                     "echo fr_FR",
                     {{"LC_ALL", ""}, {"LANG", "fr_FR.UTF-8"}}},
        CasoAmbiente{"FailingDefaultsFallsBack",
                     {{"LC_ALL", "C"}},
                     {},
                     "echo fr_FR; exit 1",
                     {{"LC_ALL", "en_US.UTF-8"}}},
        CasoAmbiente{
            "NothingBeforeTheAtFallsBack", {{"LANG", "C"}}, {}, "echo @x", {{"LANG", "en_US.UTF-8"}}},
        CasoAmbiente{"ClaudeCodeVariablesRemoved",
                     {{"CLAUDE_CODE_ENTRYPOINT", "cli"},
                      {"CLAUDECODE", "1"},
                      {"CLAUDE_CONFIG_DIR", "/fica"},
                      {"CLAUDECODEX", "fica"}},
                     {},
                     kSem,
                     {{"CLAUDE_CODE_ENTRYPOINT", kSem},
                      {"CLAUDECODE", kSem},
                      {"CLAUDE_CONFIG_DIR", "/fica"},
                      {"CLAUDECODEX", "fica"}}},
        CasoAmbiente{"RequestPairsInOrderTermForcedPathFromRequest",
                     {{"ZN_APP", "app"}},
                     {{"ZN_X", "1"},
                      {"ZN_X", "2"},
                      {"ZN_APP", "pedido"},
                      {"TERM", "dumb"},
                      {"COLORTERM", "nao"},
                      {"CLAUDE_CODE_PEDIDO", "fica"},
                      {"PATH", "/usr/bin:/bin:/zn-extra"}},
                     kSem,
                     {{"ZN_X", "2"},
                      {"ZN_APP", "pedido"},
                      {"CLAUDE_CODE_PEDIDO", "fica"},
                      {"PATH", "/usr/bin:/bin:/zn-extra"}}}),
    [](const ::testing::TestParamInfo<CasoAmbiente>& p) { return std::string(p.param.nome); });

}  // namespace
}  // namespace zn
