// RFC 3339 date-times, as the logs write their timestamps.
#include <chrono>

#include "leitores.hpp"

namespace zn::tokens {
namespace {

// Reads exactly `n` digits at `p`; false when any is not a digit.
bool digitos(std::string_view t, std::size_t p, std::size_t n, int& valor) noexcept {
  if (p + n > t.size()) return false;
  valor = 0;
  for (std::size_t i = p; i < p + n; ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    valor = valor * 10 + (t[i] - '0');
  }
  return true;
}

}  // namespace

// YYYY-MM-DDTHH:MM:SS[.fraction](Z|+HH:MM|-HH:MM), "T" and "Z" in either case.
// A leap second (:60) counts as the first second of the next minute.
std::int64_t timestamp_ms(std::string_view t) noexcept {
  int ano, mes, dia, hora, minuto, segundo;
  if (!digitos(t, 0, 4, ano) || t.size() < 20 || t[4] != '-' || !digitos(t, 5, 2, mes) || t[7] != '-' ||
      !digitos(t, 8, 2, dia) || (t[10] != 'T' && t[10] != 't') || !digitos(t, 11, 2, hora) || t[13] != ':' ||
      !digitos(t, 14, 2, minuto) || t[16] != ':' || !digitos(t, 17, 2, segundo)) {
    return 0;
  }
  const std::chrono::year_month_day data{std::chrono::year(ano),
                                         std::chrono::month(static_cast<unsigned>(mes)),
                                         std::chrono::day(static_cast<unsigned>(dia))};
  if (!data.ok() || hora > 23 || minuto > 59 || segundo > 60) return 0;

  std::size_t p = 19;
  std::int64_t nanos = 0;
  if (t[p] == '.') {
    const std::size_t inicio = ++p;
    std::int64_t escala = 100'000'000;
    while (p < t.size() && t[p] >= '0' && t[p] <= '9') {
      nanos += (t[p] - '0') * escala;
      escala /= 10;
      ++p;
    }
    if (p == inicio) return 0;
  }

  std::int64_t deslocamento = 0;
  if (p < t.size() && (t[p] == 'Z' || t[p] == 'z')) {
    ++p;
  } else if (p < t.size() && (t[p] == '+' || t[p] == '-')) {
    int dh, dm;
    if (!digitos(t, p + 1, 2, dh) || p + 3 >= t.size() || t[p + 3] != ':' || !digitos(t, p + 4, 2, dm) ||
        dh > 23 || dm > 59) {
      return 0;
    }
    deslocamento = (t[p] == '-' ? -1 : 1) * (dh * 3600 + dm * 60);
    p += 6;
  } else {
    return 0;
  }
  if (p != t.size()) return 0;

  const std::int64_t dias = std::chrono::sys_days(data).time_since_epoch().count();
  const std::int64_t segundos = dias * 86400 + hora * 3600 + minuto * 60 + segundo - deslocamento;
  return segundos * 1000 + nanos / 1'000'000;
}

}  // namespace zn::tokens
