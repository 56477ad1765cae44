// What the two token-line targets share: the whole-line part of an input and
// the check that the byte filter in front of the parser never turns away a
// line whose JSON holds one of the names it looks for.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "../core/usage/src/tokens/json.hpp"
#include "../core/usage/src/tokens/leitores.hpp"
#include "../core/usage/src/tokens/linhas.hpp"
#include "exigir.hpp"
#include "zn/texto.hpp"

namespace zn::fuzz {

// The readers are given whole lines; what follows the last line feed is left
// for a later run.
inline std::string_view linhas_inteiras(std::string_view entrada) {
  const auto fim = entrada.rfind('\n');
  return fim == std::string_view::npos ? std::string_view() : entrada.substr(0, fim + 1);
}

template <std::size_t N>
bool tem_nome(tokens::Json valor, const std::array<std::string_view, N>& nomes, int fundo = 0) {
  // simdjson refuses documents nested deeper than this anyway.
  ZN_EXIGIR(fundo <= 1100);
  const auto e_nome = [&](std::string_view t) {
    for (const auto n : nomes)
      if (t == n) return true;
    return false;
  };
  switch (valor.type()) {
    case simdjson::dom::element_type::STRING:
      return e_nome(valor.get_string().value_unsafe());
    case simdjson::dom::element_type::ARRAY: {
      const simdjson::dom::array itens = valor.get_array().value_unsafe();
      for (const auto item : itens)
        if (tem_nome(item, nomes, fundo + 1)) return true;
      return false;
    }
    case simdjson::dom::element_type::OBJECT: {
      const simdjson::dom::object campos = valor.get_object().value_unsafe();
      for (const auto campo : campos)
        if (e_nome(campo.key) || tem_nome(campo.value, nomes, fundo + 1)) return true;
      return false;
    }
    default:
      return false;
  }
}

// A line the filter passes over must not hold any of the names, as a key or as
// a text value, once parsed the way the readers parse it.
template <std::size_t N>
void filtro_sem_falsos_negativos(std::string_view linha, const std::array<std::string_view, N>& nomes,
                                 tokens::Analisador& analisador) {
  static const tokens::Filtro<N> filtro(nomes);
  if (filtro.pode_conter(linha)) return;
  const auto raiz = analisador.impl().analisar(linha);
  if (raiz) ZN_EXIGIR(!tem_nome(*raiz, nomes));
}

inline void verificar_textos(const TokenLinha& t) {
  ZN_EXIGIR(utf8_valido(t.chave) && utf8_valido(t.modelo) && utf8_valido(t.cwd));
  ZN_EXIGIR(!t.custo_informado.has_value());
}

}  // namespace zn::fuzz
