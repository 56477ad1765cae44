// Helpers shared by the window arithmetic, the icon and the alert texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "zn/usage/tipos.hpp"

namespace zn {

// Windows this long or longer are weekly.
inline constexpr std::uint32_t kMinutosSemanais = 10080;

inline bool e_semanal(const Janela& j) noexcept {
  return j.duracao_min >= kMinutosSemanais;
}

// `x` rounded to the nearest integer, halves away from zero; values beyond
// the 64-bit range saturate and a value that is not a number gives 0.
std::int64_t arredondar(double x) noexcept;

// The whole exhaustion phrase with its leading separator, for a duration
// already formatted: " · nesse ritmo, acaba em {duracao}".
std::string nesse_ritmo(std::string_view duracao);

// A group name in the current language: in English "Claude e GPT" becomes
// "Claude and GPT"; every other name is returned unchanged.
std::string nome_do_grupo(std::string_view nome);

}  // namespace zn
