// Where a byte stream may be cut without splitting a UTF-8 character.
#pragma once

#include <cstddef>
#include <string_view>

namespace zn::utf8 {

// Length of the unfinished character at the end of `bytes`: the last 1 to 3
// bytes when they are a well-formed start of a longer character, else 0.
std::size_t cauda_incompleta(std::string_view bytes) noexcept;

}  // namespace zn::utf8
