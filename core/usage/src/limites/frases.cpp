#include <algorithm>
#include <array>
#include <charconv>

#include "internos.hpp"
#include "zn/idioma.hpp"
#include "zn/usage/limites.hpp"

namespace zn {

std::string nesse_ritmo(std::string_view duracao) {
  return t(" · nesse ritmo, acaba em ", " · at this pace, runs out in ") + std::string(duracao);
}

std::string acaba_em_texto(std::int64_t segundos) {
  const std::string frase = nesse_ritmo(formatar_duracao(std::max<std::int64_t>(segundos, 0)));
  constexpr std::string_view kSeparador = " · ";
  const auto pos = frase.find(kSeparador);
  return pos == std::string::npos ? frase : frase.substr(pos + kSeparador.size());
}

std::string ritmada_semanal(double r) {
  // to_chars ignores the C locale, which a desktop shell may have set to one
  // with a decimal comma.
  std::array<char, 512> buf;  // room for the widest double in fixed notation
  const auto fim = std::to_chars(buf.data(), buf.data() + buf.size(), r, std::chars_format::fixed, 1).ptr;
  std::string numero(buf.data(), fim);
  if (atual() == Idioma::pt) std::replace(numero.begin(), numero.end(), '.', ',');
  return t("Ritmada semanal ", "Weekly pace ") + numero + "%";
}

}  // namespace zn
