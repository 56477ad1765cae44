#include <cstdint>

#include "cauda.hpp"
#include "zn/pty/utf8.hpp"
#include "zn/texto.hpp"

namespace zn {

namespace utf8 {

std::size_t cauda_incompleta(std::string_view bytes) noexcept {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const std::size_t n = bytes.size();
  for (std::size_t volta = 1; volta <= 3 && volta <= n; ++volta) {
    const std::size_t i = n - volta;
    const std::uint8_t c = byte(i);
    if ((c & 0xC0) == 0x80) continue;  // continuation: the lead is further back

    std::size_t comprimento = 0;
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      comprimento = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      comprimento = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      comprimento = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    }
    if (volta >= comprimento) return 0;  // ASCII, invalid lead, or nothing missing
    if (volta >= 2 && (byte(i + 1) < lo || byte(i + 1) > hi)) return 0;
    // Bytes after the second are continuations by construction of the loop.
    return volta;
  }
  return 0;
}

}  // namespace utf8

std::string Utf8Chunker::push(std::string_view chunk) {
  pendente_.append(chunk);
  // Every byte before an unfinished tail is decided: a character that starts
  // with a lead byte can never include an earlier byte, so the decoder
  // reaches the tail whatever stands before it.
  const std::size_t cauda = utf8::cauda_incompleta(pendente_);
  std::string saida = utf8_lossy(std::string_view(pendente_).substr(0, pendente_.size() - cauda));
  pendente_.erase(0, pendente_.size() - cauda);
  return saida;
}

}  // namespace zn
