// Platform helpers used by the rest of the core: home folder, default shell,
// the PATH given to children, executable resolution, the open-file limit and
// the repair of Windows verbatim paths. None of them reports an error: each
// failure yields the documented fallback.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zn::plataforma {

// A program to run: its path or name, its arguments and extra environment.
struct Comando {
  std::string programa;
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> env;

  bool operator==(const Comando&) const = default;
};

// The value of HOME; none when it is absent.
std::optional<std::filesystem::path> pasta_home();

// An XDG base folder: the variable `variavel` ("XDG_DATA_HOME") when it is an
// absolute path, else the home folder joined with `padrao` (".local/share"),
// relative when there is no home.
std::filesystem::path pasta_xdg(const char* variavel, const char* padrao);

// SHELL when set and valid UTF-8 (even if empty), else "/bin/zsh"; no arguments.
Comando shell_padrao();

// The current PATH, or "" when absent.
std::string path_para_filho();

// A name containing "/" is taken as a path; otherwise each folder of `path`
// (PATH syntax) is tried in order. The result is the first regular file
// (links followed) with any execute bit.
std::optional<std::filesystem::path> resolver_executavel(std::string_view nome, std::string_view path);

// The program path as text (invalid UTF-8 replaced) with a copy of `args`.
Comando comando_para_executavel(const std::filesystem::path& programa, const std::vector<std::string>& args);

// Raises the soft open-file limit towards the system's per-process maximum
// (/proc/sys/fs/nr_open here), never above the hard limit. Failures are ignored.
void ajustar_limites();

// Blocks of at least this many bytes are mapped from the system on their own
// and returned to it when freed, for the whole process and its lifetime
// (glibc; elsewhere nothing changes). A choice for a whole process, so only
// the programs make it, at start; a library has no business changing its
// host's allocator.
inline constexpr int kLimiarDeMapeamento = 128 * 1024;
void fixar_limiar_de_mapeamento();

// The soft limit ajustar_limites would set, or none when it leaves the limit
// alone. `sistema` is the system maximum when it could be read (10240 is used
// otherwise, and in place of a negative value); RLIM_INFINITY-style values
// are passed as UINT64_MAX.
std::optional<std::uint64_t> novo_limite_suave(std::uint64_t suave, std::uint64_t rigido,
                                               std::optional<std::int32_t> sistema);

// Strips a leading "\\?\" (or turns "\\?\UNC\" into "\\") unless the result
// would be longer than 259 characters; any other text comes back unchanged.
std::string tirar_verbatim(std::string_view caminho);

}  // namespace zn::plataforma
