// Unicode case mapping for the screen parsers (full mappings, root locale,
// so neither the result's length nor the user's locale is assumed).
#pragma once

#include <string>
#include <string_view>

namespace zn {

// `texto` in lower case: "ÉCOLE" gives "école", "ΟΔΟΣ" gives "οδος" with a
// final sigma. Invalid UTF-8 is replaced by U+FFFD first.
std::string minusculas(std::string_view texto);

}  // namespace zn
