#include <cmath>
#include <limits>

#include "internos.hpp"
#include "zn/usage/limites.hpp"

namespace zn {

using Limites64 = std::numeric_limits<std::int64_t>;

std::int64_t arredondar(double x) noexcept {
  if (std::isnan(x)) return 0;
  const double r = std::round(x);  // halves away from zero
  // 2^63 is exact as a double; anything at or past it does not fit.
  if (r >= 9223372036854775808.0) return Limites64::max();
  if (r < -9223372036854775808.0) return Limites64::min();
  return static_cast<std::int64_t>(r);
}

std::int64_t somar_saturado(std::int64_t a, std::int64_t b) noexcept {
  std::int64_t r;
  if (!__builtin_add_overflow(a, b, &r)) return r;
  return b > 0 ? Limites64::max() : Limites64::min();
}

std::int64_t subtrair_saturado(std::int64_t a, std::int64_t b) noexcept {
  std::int64_t r;
  if (!__builtin_sub_overflow(a, b, &r)) return r;
  return b < 0 ? Limites64::max() : Limites64::min();
}

}  // namespace zn
