// Programs in pseudo-terminals, one terminal session per pane id, reporting
// what they print through one event callback.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "zn/resultado.hpp"

namespace zn {

// A request to start a session.
struct SpawnSpec {
  struct Command {
    std::string programa;  // resolved against the child's PATH
    std::vector<std::string> args;
  };

  std::string cwd;  // working folder of the child; empty keeps the application's
  std::vector<std::pair<std::string, std::string>> env;  // extra variables, applied in order
  std::string scrollback;          // earlier output of the pane to preload into the history
  std::optional<Command> command;  // none: the user's login shell
  std::uint16_t cols = 0;          // 0 counts as 1
  std::uint16_t rows = 0;          // 0 counts as 1
};

// Output of a session, cut on character boundaries (complete UTF-8).
struct PtyOutput {
  std::string pane;
  std::string data;
};

// A session's program ended by itself: its history (Scrollback::snapshot)
// and its exit status (128 plus the signal number when a signal ended it).
struct PtyExit {
  std::string pane;
  std::string scrollback;
  std::uint32_t code;
};

using PtyEvent = std::variant<PtyOutput, PtyExit>;

// Runs on the sessions' reader threads, possibly at the same time for
// different panes; for one pane, outputs arrive in stream order and the exit
// comes last. Never called with a manager lock held, so it may call the
// manager; it must not throw, nor destroy the manager.
using PtyCallback = std::function<void(PtyEvent)>;

class PtyManager {
 public:
  PtyManager(PtyCallback on_event, std::size_t scrollback_capacity);
  // Force-kills every session and waits for their reader threads to end, so
  // no callback runs after it returns.
  ~PtyManager();
  PtyManager(const PtyManager&) = delete;
  PtyManager& operator=(const PtyManager&) = delete;

  // Starts `spec`'s program on a new terminal for `pane`, with a prepared
  // environment (a UTF-8 locale, TERM, COLORTERM, PATH, no CLAUDE_CODE_*
  // variables), and its reader thread. Errors: the pane already has a session
  // ("painel {pane} já tem um terminal", also when another spawn on the same
  // pane won meanwhile: the extra child is then killed and reaped in the
  // background); the program was not found ("{programa} não encontrado",
  // see is_not_found); or a system failure with the step as message ("abrir
  // pty", "iniciar processo", "leitor do pty"), leaving nothing behind.
  Resultado<Nada> spawn(const std::string& pane, SpawnSpec spec);

  // Writes all of `bytes` to the pane's terminal (the program's input). A
  // program that does not read its input leaves no room: the write then
  // waits for room until `prazo`, or until the session is killed, without
  // holding any lock of the manager, so kills and other calls go on.
  // Errors: no session, or the session killed while waiting ("painel {pane}
  // sem terminal"), `prazo` passed (ETIMEDOUT) or the system's write error;
  // the session stays. Each system write is atomic towards the others; a
  // write that has to wait may be interleaved with other writes to the pane.
  Resultado<Nada> write(
      std::string_view pane, std::string_view bytes,
      std::chrono::steady_clock::time_point prazo = std::chrono::steady_clock::time_point::max());

  // Writes what the pane's terminal takes at once and drops the rest: for
  // answers to the program's terminal queries, written from the event
  // callback, which must never wait for a program that does not read. The
  // sessions lock is held only to find the pane. Returns the bytes written.
  std::size_t responder(std::string_view pane, std::string_view bytes);

  // The pane's child process id; none without a session.
  std::optional<std::uint32_t> pid(std::string_view pane) const;

  // The pane's session generation, present exactly while the pane has a
  // session. Unique and increasing per spawn within this manager.
  std::optional<std::uint64_t> generation(std::string_view pane) const;

  // Removes the pane's session and kills its process group and process with
  // SIGKILL. No exit event follows. Nothing happens for a free pane.
  void kill_forcado(std::string_view pane);
  void kill_all_forcado();

  // True when a spawn error says the program was not found (also for the
  // system's own "no such file" errors).
  static bool is_not_found(const Erro& erro) noexcept;

  struct Nucleo;

 private:
  std::shared_ptr<Nucleo> nucleo_;
};

}  // namespace zn
