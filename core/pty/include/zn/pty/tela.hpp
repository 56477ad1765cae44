// An xterm-style screen fed with a program's output, read back as plain text.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace zn {

// Not thread-safe: the owner serialises access. No scrollback: what scrolls
// off the top is gone. A moved-from Tela may only be assigned to or destroyed.
class Tela {
 public:
  static constexpr int kLinhas = 200;
  static constexpr int kColunas = 120;

  // A blank screen; sizes below 1 count as 1.
  explicit Tela(int linhas = kLinhas, int colunas = kColunas);
  ~Tela();
  Tela(Tela&&) noexcept;
  Tela& operator=(Tela&&) noexcept;
  Tela(const Tela&) = delete;
  Tela& operator=(const Tela&) = delete;

  // Interprets the next bytes of the stream. Writes may split anywhere,
  // inside an escape sequence or a UTF-8 character included; unknown
  // sequences are ignored.
  void alimentar(std::string_view bytes);

  // The visible screen as text, without colours or attributes: one line per
  // row, joined by line feeds, a row the program soft-wrapped continuing on
  // the same line; blanks at the end of lines and blank rows at the bottom
  // left out.
  std::string texto_atual() const;

  // The answers to the program's terminal queries (device attributes, cursor
  // position reports, ...) produced since the last call, in order. A terminal
  // writes these back to the program; some programs wait for them.
  std::string respostas();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace zn
