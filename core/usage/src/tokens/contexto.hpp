// What the Codex reader carries from one line to the next and from one run to
// the next, and its stored form in the file's cursor.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "zn/resultado.hpp"

namespace zn::tokens {

struct ContextoCodex {
  std::uint64_t linhas = 0;  // lines of the file already read, blank ones included
  std::string cwd;
  std::string modelo;
  std::optional<std::string> ultimo_total;  // compact JSON of the last cumulative total

  bool operator==(const ContextoCodex&) const = default;
};

// Compact JSON with the keys "linhas", "cwd", "modelo", "ultimo_total" in that
// order, an absent total written as null. Fails only when the JSON writer
// refuses a text (invalid UTF-8), with the writer's message.
Resultado<std::string> contexto_json(const ContextoCodex& c);

// A stored context read back: "linhas" (an unsigned integer), "cwd" and
// "modelo" (texts) must be there; "ultimo_total" may be missing, null or a
// text; other keys are ignored. None for anything else.
std::optional<ContextoCodex> contexto_de_json(std::string_view texto);

}  // namespace zn::tokens
