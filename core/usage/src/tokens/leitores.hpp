// The three readers that turn what the assistants leave on disk into token
// rows, and the time rule they share. They write nothing and never throw; the
// two log readers cannot fail (a line they cannot use is passed over), the
// OpenCode reader returns SQLite's error.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "contexto.hpp"
#include "zn/resultado.hpp"
#include "zn/store.hpp"

namespace zn::tokens {

// The JSON parser of one thread. Its buffers grow to the longest line seen
// and are kept for the next ones, so a thread makes one and reuses it.
class Analisador {
 public:
  Analisador();
  ~Analisador();
  Analisador(const Analisador&) = delete;
  Analisador& operator=(const Analisador&) = delete;

  struct Impl;
  Impl& impl() noexcept { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// Rows of the Claude lines of `texto`, appended to `saida` in line order.
// `texto` is raw bytes made of whole lines (see cada_linha); invalid UTF-8 is
// read as if each bad sequence were U+FFFD.
void ler_claude(std::string_view texto, Analisador& analisador, std::vector<TokenLinha>& saida);

// Rows of the Codex "token_count" events of `texto` (raw bytes as above),
// appended to `saida` in line order. `arquivo` is the file key and `antes` the number of lines of the
// file before `texto`; `contexto` is updated as the lines go by, except its
// `linhas`, which the caller advances. Returns the number of lines of `texto`.
std::uint64_t ler_codex_tokens(std::string_view texto, std::string_view arquivo, std::uint64_t antes,
                               ContextoCodex& contexto, Analisador& analisador,
                               std::vector<TokenLinha>& saida);

// The rows of OpenCode's assistant messages created strictly after `limite`
// (Unix ms), from its database opened read-only with a 2-second busy timeout.
Resultado<std::vector<TokenLinha>> ler_opencode(const std::filesystem::path& banco, std::int64_t limite);

// An RFC 3339 date-time with offset as Unix milliseconds (the fraction
// truncated); 0 when the text is not one.
std::int64_t timestamp_ms(std::string_view texto) noexcept;

}  // namespace zn::tokens
