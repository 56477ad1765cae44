// Placeholder until alerts land: nothing alerts, nothing is posted.
#include "zn/usage/alertas.hpp"

#include "zn/idioma.hpp"

namespace zn {

std::vector<Aviso> alertas(const std::vector<Leitura>&, const Prefs&, const std::vector<Aviso>&,
                           std::int64_t) {
  return {};
}

std::optional<std::string> notificar(const std::string&, const std::string&) {
  return t("notificações indisponíveis nesta versão", "notifications are not available in this version");
}

}  // namespace zn
