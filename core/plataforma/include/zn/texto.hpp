// Small UTF-8 text helpers shared by the readers and the store.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace zn {

// `bytes` with every invalid UTF-8 sequence replaced by U+FFFD (one
// replacement per maximal invalid subpart, as the Unicode standard advises).
std::string utf8_lossy(std::string_view bytes);

// True when `bytes` is well-formed UTF-8.
bool utf8_valido(std::string_view bytes) noexcept;

// Number of Unicode scalar values in well-formed UTF-8 text.
std::size_t contar_caracteres(std::string_view texto) noexcept;

// `texto` without leading and trailing Unicode white space (the White_Space
// property, so NBSP and ideographic spaces go too). Invalid UTF-8 is never
// white space and stays.
std::string_view aparar(std::string_view texto) noexcept;

// A path as text, invalid UTF-8 replaced.
inline std::string caminho_texto(const std::filesystem::path& p) {
  return utf8_lossy(p.native());
}

}  // namespace zn
