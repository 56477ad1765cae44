// Parsers of the providers' usage screens. Pure functions of their
// arguments: no state, safe to call from any thread. Any bytes are accepted;
// the screens are plain text, one line per screen row.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zn/usage/tipos.hpp"

namespace zn {

// The windows read, or the state explaining why there are none.
using ResultadoTela = std::variant<std::vector<Janela>, EstadoLeitura>;

// Claude's "/usage" screen: the "5h" session, the "semanal" week and one
// "semanal:{model}" week per model block, in screen order; a block's
// figures are looked for in the five lines below its header, up to the next
// header. naoLogado when the screen asks for a login (even with figures on
// it); telaDesconhecida, with the tool's version when the screen shows one,
// when no window is read or the screen is still loading. Reset times name
// their IANA zone; an unknown name counts as `zona`.
ResultadoTela parse_claude(std::string_view texto, std::int64_t agora, std::string_view zona);

// The reset instant of one Claude "Resets ..." line: "Resets 3pm (Zone)" is
// the next such time after `agora`; "Resets Jan 3 at 9am (Zone)" and
// "Resets Jan 3, 9am (Zone)" that date in the current year, or the next one
// when that is more than 180 days past; "Resets Jan 3, 2027, 9am (Zone)"
// that date in the year written.
// None when the line does not say, when the local time is invalid, skipped
// or repeated by a daylight-saving change in that zone, and when `agora` is
// outside the years 1 to 9999.
std::optional<std::int64_t> reinicio_claude(std::string_view linha, std::int64_t agora,
                                            std::string_view zona);

// "Jan" .. "Dec" (any ASCII letter case) to 1 .. 12; anything else is none.
std::optional<unsigned> mes_abrev_para_numero(std::string_view texto) noexcept;

// Antigravity's quota screen: one weekly "semanal:{group}" window per model
// group that shows an available percentage and is not disabled, in screen
// order; telaDesconhecida (without a version) when there is none.
ResultadoTela parse_antigravity(std::string_view texto, std::int64_t agora);

// A word in title case by full Unicode case mapping, whatever the process's
// locale: the first character in title case ("ß" gives "Ss", "ﬁ" gives
// "Fi"), the rest in lower case. Invalid UTF-8 is replaced by U+FFFD.
std::string titulo_case(std::string_view palavra);

}  // namespace zn
