// Cutting a chunk of log text into lines, and the byte test that lets the
// readers pass over lines that cannot matter to them without parsing them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zn::tokens {

// Calls `f(linha)` for every line of `texto` that ends in "\n", without that
// "\n" and without one "\r" right before it; text after the last "\n" is not
// looked at. Returns the number of lines, blank ones included.
template <class F>
std::uint64_t cada_linha(std::string_view texto, F&& f) {
  std::uint64_t n = 0;
  const char* p = texto.data();
  const char* const fim = p + texto.size();
  while (p < fim) {
    const auto* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(fim - p)));
    if (nl == nullptr) break;
    std::size_t tamanho = static_cast<std::size_t>(nl - p);
    if (tamanho > 0 && p[tamanho - 1] == '\r') --tamanho;
    f(std::string_view(p, tamanho));
    ++n;
    p = nl + 1;
  }
  return n;
}

// The byte test run on every line before it is parsed: false only when no
// JSON string in the line can read as any of the names, which must be made of
// the characters a-z and "_". A string reads as such a name only when the
// name stands in it literally or when some of its characters are written as
// \u escapes, and every such escape begins with "\u005", "\u006" or "\u007"
// (the short escapes stand for other characters, and replacing invalid UTF-8
// never touches ASCII bytes). A line that is not JSON may pass: the parser
// turns it away afterwards.
template <std::size_t N>
class Filtro {
 public:
  explicit Filtro(const std::array<std::string_view, N>& nomes);
  bool pode_conter(std::string_view linha) const noexcept;

 private:
  // A name and two of its bytes, the rarest ones, which are compared first:
  // few positions then need a full comparison.
  struct Agulha {
    std::string_view texto;
    std::size_t a = 0, b = 0;
  };
  std::array<Agulha, N> agulhas_;
  std::size_t maior_ = 0;
};

extern template class Filtro<1>;
extern template class Filtro<3>;

}  // namespace zn::tokens
