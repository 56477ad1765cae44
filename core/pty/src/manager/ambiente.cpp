/*
 * Builds a child's environment as an ordered list of unique names. Ambiente parses "NAME=value"
 * entries: setting a name it already holds replaces the value in place, and a new name goes to the
 * end. montar_ambiente copies the application's list, drops CLAUDE_CODE_* and CLAUDECODE, and
 * layers PATH, the request pairs and the extra pairs on top. It then forces a UTF-8 locale when
 * the deciding variable lacks one, and sets the terminal type. locale_do_usuario asks the
 * `defaults` command for the user's locale.
 */
#include "ambiente.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include "zn/pty/executar.hpp"

namespace zn::pty {
namespace {

class Ambiente {
 public:
  explicit Ambiente(const std::vector<std::string>& entradas) {
    for (const auto& e : entradas) {
      const std::size_t igual = e.find('=');
      // Entries without '=' are dropped; a repeated name keeps its first position and its last
      // value.
      if (igual != std::string::npos) definir(e.substr(0, igual), e.substr(igual + 1));
    }
  }

  void definir(const std::string& nome, const std::string& valor) {
    for (auto& [n, v] : pares_) {
      if (n == nome) {
        v = valor;
        return;
      }
    }
    pares_.emplace_back(nome, valor);
  }

  std::optional<std::string> valor(std::string_view nome) const {
    for (const auto& [n, v] : pares_) {
      if (n == nome) return v;
    }
    return std::nullopt;
  }

  template <class Predicado>
  void remover_se(Predicado p) {
    // The predicate sees only the name, never the value.
    std::erase_if(pares_, [&](const auto& par) { return p(par.first); });
  }

  std::vector<std::string> entradas() const {
    std::vector<std::string> r;
    r.reserve(pares_.size());
    for (const auto& [n, v] : pares_)
      r.push_back(n + "=" + v);
    return r;
  }

 private:
  Pares pares_;
};

// The last match wins, as it does when definir applies the pairs in order: for LANG=a followed by
// LANG=b this gives b.
std::optional<std::string> ultimo_valor(const Pares& pares, std::string_view nome) {
  std::optional<std::string> v;
  for (const auto& [n, valor] : pares) {
    if (n == nome) v = valor;
  }
  return v;
}

bool nomeia_utf8(std::string valor) {
  std::transform(valor.begin(), valor.end(), valor.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return valor.find("utf-8") != std::string::npos || valor.find("utf8") != std::string::npos;
}

std::string_view aparar(std::string_view s) {
  constexpr std::string_view kBrancos = " \t\n\r\f\v";
  const std::size_t inicio = s.find_first_not_of(kBrancos);
  // All-blank input gives an empty view; past this check find_last_not_of cannot return npos.
  if (inicio == std::string_view::npos) return {};
  return s.substr(inicio, s.find_last_not_of(kBrancos) - inicio + 1);
}

}  // namespace

std::vector<std::string> montar_ambiente(const std::vector<std::string>& aplicacao, const Pares& pedido,
                                         const std::string& path, const Pares& extra,
                                         const std::function<std::string()>& base_local) {
  const Ambiente original(aplicacao);
  // original stays untouched, so the locale check below reads the application's own values.
  Ambiente env = original;
  env.remover_se(
      [](const std::string& nome) { return nome.starts_with("CLAUDE_CODE_") || nome == "CLAUDECODE"; });
  env.definir("PATH", path);
  for (const auto& [n, v] : pedido)
    env.definir(n, v);
  for (const auto& [n, v] : extra)
    env.definir(n, v);

  // The first of LC_ALL, LC_CTYPE, LANG with a value decides the encoding;
  // the request's value counts over the application's, even when empty.
  std::string nome = "LANG";
  std::string valor;
  for (const char* candidato : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    std::optional<std::string> v = ultimo_valor(pedido, candidato);
    // The application's value is read only when the request does not name the variable at all.
    if (!v) v = original.valor(candidato);
    if (v && !v->empty()) {
      nome = candidato;
      valor = *v;
      break;
    }
  }
  // Example: LC_ALL is absent and LC_CTYPE is "C", so nome is LC_CTYPE, which becomes base_local()
  // plus ".UTF-8", such as "pt_BR.UTF-8". With none of the three set, LANG is the one set.
  // base_local runs only on this path.
  if (!nomeia_utf8(valor)) env.definir(nome, base_local() + ".UTF-8");

  // These are set last, so neither the request nor extra can change TERM or COLORTERM.
  env.definir("TERM", "xterm-256color");
  env.definir("COLORTERM", "truecolor");
  return env.entradas();
}

std::string locale_do_usuario() {
  const auto r = executar("defaults", {"read", "-g", "AppleLocale"});
  // A failure to run the command, or a nonzero exit, falls back to en_US.
  if (!r || r->codigo != 0) return "en_US";
  std::string_view base = aparar(r->saida);
  // Without '@', find gives npos and the whole string is kept; "de_DE@x" becomes "de_DE".
  base = base.substr(0, base.find('@'));
  return base.empty() ? "en_US" : std::string(base);
}

}  // namespace zn::pty
