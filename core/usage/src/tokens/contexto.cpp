/*
 * Converts a Codex context to and from the JSON stored in a file's cursor; a stored text of the
 * wrong shape reads back as none.
 */
#include "contexto.hpp"

#include <nlohmann/json.hpp>

namespace zn::tokens {

Resultado<std::string> contexto_json(const ContextoCodex& c) {
  try {
    nlohmann::ordered_json j;
    j["linhas"] = c.linhas;
    j["cwd"] = c.cwd;
    j["modelo"] = c.modelo;
    // ordered_json keeps insertion order, which gives the fixed key order; an absent total becomes
    // JSON null.
    j["ultimo_total"] = c.ultimo_total ? nlohmann::ordered_json(*c.ultimo_total) : nullptr;
    return j.dump();
  } catch (const nlohmann::json::exception& e) {
    return Erro{e.what(), {}, e.id};
  }
}

std::optional<ContextoCodex> contexto_de_json(std::string_view texto) {
  // The false argument turns off exceptions: bad text yields a discarded value, which then fails
  // is_object.
  const auto j = nlohmann::json::parse(texto, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  const auto linhas = j.find("linhas");
  const auto cwd = j.find("cwd");
  const auto modelo = j.find("modelo");
  // A negative or fractional count is refused, not converted.
  if (linhas == j.end() || !linhas->is_number_unsigned()) return std::nullopt;
  if (cwd == j.end() || !cwd->is_string() || modelo == j.end() || !modelo->is_string()) return std::nullopt;
  ContextoCodex c{linhas->get<std::uint64_t>(), cwd->get<std::string>(), modelo->get<std::string>(), {}};
  if (const auto total = j.find("ultimo_total"); total != j.end() && !total->is_null()) {
    if (!total->is_string()) return std::nullopt;
    c.ultimo_total = total->get<std::string>();
  }
  return c;
}

}  // namespace zn::tokens
