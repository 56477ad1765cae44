// One log file: its status snapshot, the cursor rules and the reading of what
// it gained since its cursor.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "leitores.hpp"
#include "leitura.hpp"
#include "zn/resultado.hpp"
#include "zn/store.hpp"

namespace zn::tokens {

enum class TipoLog { claude, codex };

// Size and modification time (Unix ms) of a file, symbolic links followed.
struct Instantaneo {
  std::int64_t tamanho = 0;
  std::int64_t mtime = 0;

  bool operator==(const Instantaneo&) const = default;
};

// The file's status, or the operating system's error; a modification time
// before 1970 is an error too.
Resultado<Instantaneo> instantaneo(const std::string& caminho);

// True when the cursor saw exactly this size and modification time.
bool inalterado(const Cursor& cursor, const Instantaneo& agora) noexcept;

// Where reading starts: the cursor's offset, or 0 without a cursor, when the
// file shrank below that offset, or when its modification time went back.
std::int64_t offset_inicial(const std::optional<Cursor>& cursor, const Instantaneo& agora) noexcept;

// What one thread needs to read log files, reused from file to file.
struct Oficina {
  Analisador analisador;
  BufferLinhas buffer;
};

// The rows a log file gained since its cursor and the cursor to store with
// them.
struct Lote {
  std::vector<TokenLinha> linhas;
  Cursor cursor;
};

// Reads a changed log file from its start offset to its last complete line.
// `cursor` and `agora` are the stored cursor and the snapshot taken before.
// Fails with the operating system's message (open, position, read) or the
// JSON writer's (the Codex context).
Resultado<Lote> ler_log(const std::string& caminho, TipoLog tipo, const std::string& chave,
                        const std::optional<Cursor>& cursor, const Instantaneo& agora, Oficina& oficina);

}  // namespace zn::tokens
