#include <algorithm>

#include "zn/idioma.hpp"
#include "zn/usage/limites.hpp"

namespace zn {

std::string formatar_duracao(std::int64_t segundos) {
  const std::int64_t s = std::max<std::int64_t>(segundos, 0);
  const std::int64_t dias = s / 86400;
  const std::int64_t horas = (s / 3600) % 24;
  const std::int64_t minutos = (s / 60) % 60;

  const std::string separador = t(" ", "");
  const auto parte = [&](std::int64_t n, std::string_view unidade) {
    return std::to_string(n) + separador + std::string(unidade);
  };
  // The two largest units from the first one that counts, even when the
  // second is 0 ("1 h 0 min"); seconds are dropped.
  if (s >= 86400) return parte(dias, "d") + " " + parte(horas, "h");
  const std::string min = t("min", "m");
  if (horas != 0) return parte(horas, "h") + " " + parte(minutos, min);
  return parte(minutos, min);
}

}  // namespace zn
