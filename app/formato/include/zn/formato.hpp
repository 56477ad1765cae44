// Texts the front ends show for readings and windows, in the current
// language. Pure functions of their arguments and the language.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "zn/usage/tipos.hpp"

namespace zn::formato {

// The colour a band is drawn in.
enum class CorFaixa : std::uint8_t { verde, ambar, vermelho };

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
// bom: verde, atencao: ambar, acima: vermelho.
CorFaixa cor(Faixa f);
// A weekly paced percentage, as the core words it.
std::string ritmada(double r);
// Time until the quota runs out, as the core words it.
std::string acaba_em(std::int64_t segundos);
// The window's label in the current language.
std::string rotulo(const Janela& j);
// "desatualizado" / "outdated": the tag of a reading that is not current.
std::string desatualizado();
// "Nenhuma leitura ainda." / "No readings yet."
std::string sem_leituras();

// The script that opens a provider's tool in the probe folder: the login
// shell `shell` runs "cd {pasta} && {programa}", both paths single-quoted
// (a quote inside becomes '\''). Two lines, each ending in a line feed.
std::string script_confirmar_pasta(std::string_view pasta, std::string_view programa, std::string_view shell);

}  // namespace zn::formato
