#include "zn/texto.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace zn {
namespace {

constexpr std::string_view kSubstituto = "\xEF\xBF\xBD";  // U+FFFD

// Length of the well-formed sequence starting at s[i], or 0 when the bytes
// there do not begin one. For an invalid start, `parcial` receives the length
// of the maximal subpart (at least 1) that one U+FFFD replaces.
std::size_t sequencia(std::string_view s, std::size_t i, std::size_t& parcial) noexcept {
  const auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  const std::uint8_t c = b(i);
  parcial = 1;
  if (c < 0x80) return 1;
  std::size_t n;
  std::uint8_t lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t k = 1; k < n; ++k) {
    if (i + k >= s.size()) return 0;
    const std::uint8_t d = b(i + k);
    const bool cabe = k == 1 ? (d >= lo && d <= hi) : (d >= 0x80 && d <= 0xBF);
    if (!cabe) return 0;
    parcial = k + 1;
  }
  return n;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::string saida;
  saida.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    // Copy the longest valid run at once; most text is valid.
    std::size_t j = i;
    std::size_t parcial = 0;
    std::size_t n = 0;
    while (j < bytes.size() && (n = sequencia(bytes, j, parcial)) != 0)
      j += n;
    saida.append(bytes.data() + i, j - i);
    if (j >= bytes.size()) break;
    saida += kSubstituto;
    i = j + parcial;
  }
  return saida;
}

bool utf8_valido(std::string_view bytes) noexcept {
  std::size_t i = 0;
  std::size_t parcial = 0;
  while (i < bytes.size()) {
    const std::size_t n = sequencia(bytes, i, parcial);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::size_t contar_caracteres(std::string_view texto) noexcept {
  std::size_t n = 0;
  for (const char c : texto)
    n += (static_cast<std::uint8_t>(c) & 0xC0) != 0x80;
  return n;
}

std::string_view aparar(std::string_view texto) noexcept {
  // ICU's macros index with int32_t; decoding through a window of at most
  // one character (4 bytes) keeps texts of any length safe.
  const auto* p = reinterpret_cast<const std::uint8_t*>(texto.data());
  const auto espaco = [](UChar32 c) { return c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE); };
  std::size_t inicio = 0;
  while (inicio < texto.size()) {
    const auto janela = static_cast<std::int32_t>(std::min<std::size_t>(4, texto.size() - inicio));
    std::int32_t i = 0;
    UChar32 c;
    U8_NEXT(p + inicio, i, janela, c);
    if (!espaco(c)) break;
    inicio += static_cast<std::size_t>(i);
  }
  std::size_t fim = texto.size();
  while (fim > inicio) {
    const auto janela = static_cast<std::int32_t>(std::min<std::size_t>(4, fim - inicio));
    std::int32_t i = janela;
    UChar32 c;
    U8_PREV(p + fim - janela, 0, i, c);
    if (!espaco(c)) break;
    fim -= static_cast<std::size_t>(janela - i);
  }
  return texto.substr(inicio, fim - inicio);
}

}  // namespace zn
