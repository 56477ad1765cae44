// Window arithmetic and labels: pace, band, exhaustion, durations, the worst
// weekly window. Pure, except that labels and durations follow the current
// language.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zn/usage/tipos.hpp"

namespace zn {

std::optional<double> ritmada_de(const Janela& j, std::int64_t agora);
Faixa faixa_de(std::optional<double> ritmada);
std::optional<std::int64_t> acaba_em_de(const Janela& j, std::int64_t agora);
std::string acaba_em_texto(std::int64_t segundos);
std::string formatar_duracao(std::int64_t segundos);
std::string rotulo_da_janela(const Janela& j);
std::string ritmada_semanal(double r);
std::optional<Janela> pior_semanal(const Leitura& leitura, std::int64_t agora);

// The icon for a list of readings at `agora`.
Icone icone_de(const std::vector<Leitura>& leituras, std::int64_t agora);

}  // namespace zn
