/*
 * Maps the provider, reading-state, origin and band enums to fixed texts: lowercase keys that
 * provedor_de_texto reads back, and capitalized provider names. Every view points to a string
 * literal, so none dangles.
 */
#include "zn/usage/tipos.hpp"

namespace zn {

std::string_view provedor_texto(Provedor p) noexcept {
  switch (p) {
    case Provedor::claude:
      return "claude";
    case Provedor::codex:
      return "codex";
    case Provedor::antigravity:
      return "antigravity";
  }
  // Reached only when p holds no listed enumerator, such as one cast from an integer.
  return "";
}

// Inverts provedor_texto over each provider in kProvedores; matching is exact and case-sensitive,
// so "Codex" finds nothing.
std::optional<Provedor> provedor_de_texto(std::string_view texto) noexcept {
  for (const Provedor p : kProvedores) {
    if (provedor_texto(p) == texto) return p;
  }
  return std::nullopt;
}

std::string_view provedor_nome(Provedor p) noexcept {
  switch (p) {
    case Provedor::claude:
      return "Claude";
    case Provedor::codex:
      return "Codex";
    case Provedor::antigravity:
      return "Antigravity";
  }
  return "";
}

std::string_view estado_texto(EstadoLeitura::Caso c) noexcept {
  using C = EstadoLeitura::Caso;
  switch (c) {
    case C::ok:
      return "ok";
    case C::naoInstalado:
      return "naoInstalado";
    case C::naoLogado:
      return "naoLogado";
    case C::telaDesconhecida:
      return "telaDesconhecida";
    case C::tempoEsgotado:
      return "tempoEsgotado";
    case C::pastaNaoConfiavel:
      return "pastaNaoConfiavel";
  }
  return "";
}

std::string_view origem_texto(Origem o) noexcept {
  // Any value other than estimado reads as "oficial".
  return o == Origem::estimado ? "estimado" : "oficial";
}

std::string_view faixa_texto(Faixa f) noexcept {
  switch (f) {
    case Faixa::bom:
      return "bom";
    case Faixa::atencao:
      return "atencao";
    case Faixa::acima:
      return "acima";
  }
  return "";
}

}  // namespace zn
