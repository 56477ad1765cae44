// Placeholder until the window arithmetic lands: no window has a pace.
#include "zn/usage/limites.hpp"

namespace zn {

// Every window reads as having no pace, so faixa_de yields bom and no exhaustion instant is given.
std::optional<double> ritmada_de(const Janela&, std::int64_t) {
  return std::nullopt;
}
Faixa faixa_de(std::optional<double>) {
  return Faixa::bom;
}
std::optional<std::int64_t> acaba_em_de(const Janela&, std::int64_t) {
  return std::nullopt;
}
std::string acaba_em_texto(std::int64_t) {
  return {};
}
std::string formatar_duracao(std::int64_t) {
  return {};
}
// The stored label is returned unchanged.
std::string rotulo_da_janela(const Janela& j) {
  return j.rotulo;
}
std::string ritmada_semanal(double) {
  return {};
}
// No weekly window is picked, and the icon is default-constructed.
std::optional<Janela> pior_semanal(const Leitura&, std::int64_t) {
  return std::nullopt;
}
Icone icone_de(const std::vector<Leitura>&, std::int64_t) {
  return {};
}

}  // namespace zn
