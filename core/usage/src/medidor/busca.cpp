// Placeholder until program discovery lands.
#include "zn/usage/busca.hpp"

namespace zn {

std::filesystem::path expandir(std::string_view texto) {
  return std::filesystem::path(texto);
}
std::vector<std::filesystem::path> pastas_de_busca() {
  return {};
}
std::optional<std::string> achar(std::string_view, const std::vector<std::filesystem::path>&) {
  return std::nullopt;
}
std::string localizar(std::string_view nome) {
  return std::string(nome);
}
std::optional<std::string_view> programa_nome(Provedor) noexcept {
  return std::nullopt;
}
std::optional<std::string> programa(Provedor) {
  return std::nullopt;
}

}  // namespace zn
