/*
 * Settles the interface language and makes it current. A choice stored in the app's configuration
 * wins; otherwise the system's language is used, and its tag is returned.
 */
#include <nlohmann/json.hpp>

#include "zn/idioma.hpp"
#include "zn/store.hpp"
#include "zn/texto.hpp"
#include "zn/usage/busca.hpp"
#include "zn/usage/medidor.hpp"

namespace zn {

// Any code other than "en", including an empty one, selects Portuguese.
void definir_idioma(const std::string& codigo) {
  definir(codigo == "en" ? Idioma::en : Idioma::pt);
}

std::optional<Idioma> idioma_gravado(const std::string& caminho) {
  const std::optional<std::string> texto = ler_configuracao_app(caminho);
  if (!texto) return std::nullopt;
  // Parsed without exceptions, so malformed text yields a non-object and ends in nullopt.
  const nlohmann::json doc = nlohmann::json::parse(*texto, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) return std::nullopt;
  const auto it = doc.find("idioma");
  if (it == doc.end() || !it->is_string()) return std::nullopt;
  const auto& valor = it->get_ref<const std::string&>();
  if (valor == "pt") return Idioma(Idioma::pt);
  if (valor == "en") return Idioma(Idioma::en);
  return std::nullopt;
}

std::string idioma_do_helper(const std::string& db) {
  const Idioma idioma = idioma_gravado(caminho_texto(expandir(db))).value_or(Idioma::do_sistema());
  definir(idioma);
  return std::string(idioma.tag());
}

}  // namespace zn
