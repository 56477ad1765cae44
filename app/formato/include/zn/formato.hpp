// Texts the front ends show for readings and windows, in the current
// language. Pure functions of their arguments and the language.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "zn/usage/tipos.hpp"

namespace zn::formato {

// "reinicia em {d}" / "resets in {d}"; "janela nova" / "new window" below 1 s.
std::string reinicio(std::int64_t segundos);
// Whole part, truncated toward zero, followed by "%".
std::string pct(double valor);
// "lido há {d}" / "read {d} ago".
std::string lido(std::int64_t ha_segundos);
// "Claude", "Codex", "Antigravity".
std::string nome(Provedor p);
// The status line of a reading, when it has one.
std::optional<std::string> mensagem(const Leitura& leitura);
// "Bom"/"Good", "Atenção"/"Caution", "Acima"/"Over".
std::string selo(Faixa f);
// "estimado"/"estimated" for an estimated figure; none for an official one.
std::optional<std::string> rotulo_origem(Origem o);

}  // namespace zn::formato
