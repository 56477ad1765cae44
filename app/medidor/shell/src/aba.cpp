#include "zn/shell/aba.hpp"

namespace zn::shell {

std::string_view abaTexto(Aba a) {
  switch (a) {
    case Aba::todos:
      return "todos";
    case Aba::claude:
      return "claude";
    case Aba::codex:
      return "codex";
    case Aba::antigravity:
      return "antigravity";
  }
  // Reached only for a value outside the named cases.
  return "todos";
}

std::optional<Provedor> provedorDaAba(Aba a) {
  switch (a) {
    case Aba::todos:
      return std::nullopt;
    case Aba::claude:
      return Provedor::claude;
    case Aba::codex:
      return Provedor::codex;
    case Aba::antigravity:
      return Provedor::antigravity;
  }
  return std::nullopt;
}

Aba abaDoProvedor(Provedor p) {
  switch (p) {
    case Provedor::claude:
      return Aba::claude;
    case Provedor::codex:
      return Aba::codex;
    case Provedor::antigravity:
      return Aba::antigravity;
  }
  return Aba::todos;
}

}  // namespace zn::shell
