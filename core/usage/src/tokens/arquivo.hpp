// One log file: the reading of what it gained since its cursor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cursores.hpp"
#include "leitores.hpp"
#include "leitura.hpp"
#include "zn/resultado.hpp"
#include "zn/store.hpp"

namespace zn::tokens {

enum class TipoLog { claude, codex };

// What one thread needs to read log files, reused from file to file.
struct Oficina {
  Analisador analisador;
  BufferLinhas buffer;
};

// Takes the rows of a log file part by part, in file order, as they are read.
using Entregar = std::function<void(std::vector<TokenLinha>&&)>;

// Rows are handed over in parts of about this many, so that memory holds a
// few parts, never a whole file's rows.
inline constexpr std::size_t kLinhasPorParte = 4096;

// Reads a changed log file from its start offset to its last complete line,
// handing `entregar` its rows (a key repeated within a part is handed over
// once, with its last values, in the place of its first), and returns the
// cursor to store with them. `cursor` and `agora` are the stored cursor and
// the snapshot taken before. Fails with the operating system's message
// (open, position, read) or the JSON writer's (the Codex context); the rows
// already handed over then count for nothing.
Resultado<Cursor> ler_log(const std::string& caminho, TipoLog tipo, const std::string& chave,
                          const std::optional<Cursor>& cursor, const Instantaneo& agora, Oficina& oficina,
                          const Entregar& entregar);

}  // namespace zn::tokens
