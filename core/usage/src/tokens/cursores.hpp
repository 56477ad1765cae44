// The per-file cursor rules: the status snapshot a cursor records, when a
// file counts as unchanged and where reading starts again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "zn/resultado.hpp"
#include "zn/store.hpp"

namespace zn::tokens {

// Size and modification time (Unix ms) of a file, symbolic links followed.
struct Instantaneo {
  std::int64_t tamanho = 0;
  std::int64_t mtime = 0;

  bool operator==(const Instantaneo&) const = default;
};

// The file's status, or the operating system's error; a modification time
// before 1970 is an error too.
Resultado<Instantaneo> instantaneo(const std::string& caminho);
// The same for `nome` inside the open folder `pasta` (a descriptor), which
// spares the system a walk down the whole path.
Resultado<Instantaneo> instantaneo_em(int pasta, const char* nome);

// True when the cursor saw exactly this size and modification time.
bool inalterado(const Cursor& cursor, const Instantaneo& agora) noexcept;

// Where reading starts: the cursor's offset, or 0 without a cursor, when the
// file shrank below that offset, or when its modification time went back.
std::int64_t offset_inicial(const std::optional<Cursor>& cursor, const Instantaneo& agora) noexcept;

}  // namespace zn::tokens
