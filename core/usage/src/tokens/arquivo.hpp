// One log file: the reading of what it gained since its cursor.
#pragma once

#include <cstdint>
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
