/*
 * Thin wrappers that expose a provider's text id and its located program.
 */
#include "zn/usage/busca.hpp"
#include "zn/usage/medidor.hpp"

namespace zn {

std::string provedor_id(Provedor p) {
  return std::string(provedor_texto(p));
}

std::optional<std::string> programa_de(Provedor p) {
  return programa(p);
}

}  // namespace zn
