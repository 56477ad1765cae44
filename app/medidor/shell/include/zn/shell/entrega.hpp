// Hand-offs to programs outside the meter: a provider's tool opened in the
// user's terminal inside the probe folder (so the user can confirm the
// folder once), and the main application opened from its desktop entry.
//
// Every failure here is silent towards the user: the caller gets false and
// nothing else happens.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zn/plataforma.hpp"
#include "zn/usage/tipos.hpp"

namespace zn::shell {

// Starts a program without waiting for it; false when it could not start.
using Lancar = std::function<bool(const std::string& programa, const std::vector<std::string>& args)>;

// QProcess::startDetached: the child outlives the meter and is never reaped
// by it.
Lancar lancarDesanexado();

// "confirmar-pasta-{id}.command" inside `pasta`, {id} the provider's id.
std::filesystem::path scriptDaPasta(const std::filesystem::path& pasta, Provedor p);

// The interpreter named on the script's first line: `shell` when it is an
// absolute path to an executable file, else "/bin/sh" (a desktop session
// may have no SHELL, and the core's fallback shell may not be installed).
std::string shellDoScript(const std::string& shell);

// The command that opens a terminal window running `script`: `preferido`
// (the user's $TERMINAL) when set and found on `path`, else
// x-terminal-emulator, else the first of a list of common terminals found
// on `path`. Each is given the arguments it takes before a command to run
// ("-e" for most, "--" for gnome-terminal); an unknown $TERMINAL gets "-e".
// None when no terminal is found.
std::optional<plataforma::Comando> terminalPara(const std::string& script,
                                                const std::optional<std::string>& preferido,
                                                std::string_view path);

// Writes the script that runs `programa` in `pasta` to scriptDaPasta (in
// UTF-8, atomically, replacing an earlier one), makes it 0755 and starts
// the terminal command from terminalPara with `lancar`. Nothing is written
// when `programa` is none; false when any step fails.
bool abrirNoTerminal(const std::filesystem::path& pasta, Provedor p,
                     const std::optional<std::string>& programa, const Lancar& lancar);

// The command line of a desktop entry's Exec key, split into the program
// and its arguments after the entry format's quoting and escapes, with the
// field codes (%f, %u, %i, ...) dropped and "%%" kept as "%". None when the
// text has no [Desktop Entry] group with an Exec key, or its quoting is
// broken.
std::optional<std::vector<std::string>> comandoDaEntrada(std::string_view conteudo);

// The desktop entry "com.varnel.app.desktop" in the applications folder of
// the XDG data folders ($XDG_DATA_HOME first, then $XDG_DATA_DIRS), if any.
std::optional<std::filesystem::path> entradaDoVarnel();

// Starts the command of the desktop entry at `entrada`; false when it
// cannot be read, has no command or does not start.
bool abrirEntrada(const std::filesystem::path& entrada, const Lancar& lancar);

}  // namespace zn::shell
