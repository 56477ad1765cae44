// The popover's tabs: all providers, or one of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "zn/usage/tipos.hpp"

namespace zn::shell {

enum class Aba : std::uint8_t { todos, claude, codex, antigravity };

// "todos", "claude", "codex", "antigravity".
std::string_view abaTexto(Aba a);
// The provider a tab shows; none for todos.
std::optional<Provedor> provedorDaAba(Aba a);
Aba abaDoProvedor(Provedor p);

}  // namespace zn::shell
