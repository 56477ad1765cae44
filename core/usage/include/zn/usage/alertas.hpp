// Alert rules and desktop notifications.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zn/usage/tipos.hpp"

namespace zn {

// The alerts due for `leituras` that are not among `ja_avisados`. Pure.
std::vector<Aviso> alertas(const std::vector<Leitura>& leituras, const Prefs& prefs,
                           const std::vector<Aviso>& ja_avisados, std::int64_t agora);

// Posts one desktop notification; none on success, else what went wrong.
std::optional<std::string> notificar(const std::string& titulo, const std::string& corpo);

}  // namespace zn
