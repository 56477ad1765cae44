#include "../limites/internos.hpp"
#include "zn/idioma.hpp"
#include "zn/usage/alertas.hpp"
#include "zn/usage/limites.hpp"

namespace zn {
namespace {

// The window id as shown: in English a leading "semanal" reads "weekly".
std::string janela_exibida(const std::string& id) {
  constexpr std::string_view kSemanal = "semanal";
  if (!id.starts_with(kSemanal)) return id;
  return t(id, "weekly" + id.substr(kSemanal.size()));
}

std::string em(std::int64_t instante, std::int64_t agora) {
  return formatar_duracao(subtrair_saturado(instante, agora));
}

}  // namespace

std::string texto_aviso(Provedor provedor, const Janela& janela, std::string_view limite,
                        std::int64_t reinicia_em, std::int64_t agora, std::optional<std::int64_t> acaba_em) {
  const bool ritmada = limite == "ritmada";
  std::string texto = std::string(provedor_nome(provedor)) + " · " + janela_exibida(janela.id) + " ";
  texto += ritmada ? t("ritmada ", "pace ") : t("em ", "at ");
  // The used percentage, also in pace alerts: it is what the user can act on.
  texto += std::to_string(arredondar(janela.usado_pct)) + "% — ";
  if (ritmada && acaba_em) texto += t("acaba em ", "runs out in ") + em(*acaba_em, agora) + ", ";
  texto += t("reinicia em ", "resets in ") + em(reinicia_em, agora);
  return texto;
}

}  // namespace zn
