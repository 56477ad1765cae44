// Numbers, money and dates as the usage reports show them, in the current
// language and the user's date order. Pure functions of their arguments and
// the language.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "zn/usage/relatorio.hpp"

namespace zn::formato {

// Grouped by thousands: "1,234,567" in English, "1.234.567" in Portuguese.
std::string milhares(std::int64_t n);
// US dollars with cents: "$1,234.56" / "$1.234,56"; "-$0.50" below zero.
std::string dolares(double valor);

// The order of a calendar date's parts in the user's locale.
struct OrdemData {
  enum class Ordem : std::uint8_t { iso, dia_mes_ano, mes_dia_ano } ordem = Ordem::iso;
  char separador = '-';

  bool operator==(const OrdemData&) const = default;
};

// From a locale's date format (nl_langinfo(D_FMT): "%d/%m/%Y", "%m/%d/%y",
// "%d.%m.%Y", "%Y-%m-%d", ...) and the locale's name; the C and POSIX
// locales, and formats that say nothing clear, give ISO order.
OrdemData ordem_de_data(std::string_view d_fmt, std::string_view nome_locale);

// "28/03/2026", "03/28/2026" or "2026-03-28".
std::string data(const Data& d, OrdemData o);
// The month alone: "03/2026" or "2026-03".
std::string mes(const Data& d, OrdemData o);

}  // namespace zn::formato
