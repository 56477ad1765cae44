// Where the providers' programs are looked for, and "~" expansion of paths
// given by the shell. Nothing is cached: every call reads the environment.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zn/usage/tipos.hpp"

namespace zn {

// "~" alone and a leading "~/" become the home folder; anything else is unchanged.
std::filesystem::path expandir(std::string_view texto);

// PATH entries in order (an empty entry kept as the current folder), then
// home/.local/bin, home/.claude/local, /opt/homebrew/bin, /usr/local/bin.
std::vector<std::filesystem::path> pastas_de_busca();

// The first folder in which `nome` is a regular file (links followed), joined
// with `nome`, as text. No permission test.
std::optional<std::string> achar(std::string_view nome, const std::vector<std::filesystem::path>& pastas);

// achar over pastas_de_busca(), or `nome` itself when not found.
std::string localizar(std::string_view nome);

// The program name of a provider: "claude", "agy"; none for Codex.
std::optional<std::string_view> programa_nome(Provedor p) noexcept;

// Where the provider's program was found; none for Codex or when missing.
std::optional<std::string> programa(Provedor p);

}  // namespace zn
