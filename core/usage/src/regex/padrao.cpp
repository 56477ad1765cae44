#include "padrao.hpp"

#include <pcre2.h>

#include <cstdio>

namespace zn {
namespace {

struct LiberarDados {
  void operator()(pcre2_match_data* dados) const noexcept { pcre2_match_data_free(dados); }
};

}  // namespace

void Padrao::Liberar::operator()(pcre2_real_code_8* codigo) const noexcept {
  pcre2_code_free(codigo);
}

Padrao::Padrao(std::string_view expressao) noexcept {
  int erro = 0;
  PCRE2_SIZE posicao = 0;
  // The probe hands over text decoded by its terminal emulator, which is
  // valid UTF-8; the parsers are public, though, so PCRE2_MATCH_INVALID_UTF
  // makes any other bytes safe to search instead of an error.
  codigo_.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expressao.data()), expressao.size(),
                              PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF, &erro, &posicao, nullptr));
  if (!codigo_) {
    PCRE2_UCHAR mensagem[256];
    pcre2_get_error_message(erro, mensagem, sizeof mensagem);
    std::fprintf(stderr, "zn-usage: padrão inválido na posição %zu: %s: %.*s\n",
                 static_cast<std::size_t>(posicao), reinterpret_cast<const char*>(mensagem),
                 static_cast<int>(expressao.size()), expressao.data());
  }
}

Padrao::~Padrao() = default;

std::optional<Achado> Padrao::procurar(std::string_view texto) const {
  if (!codigo_) return std::nullopt;
  const std::unique_ptr<pcre2_match_data, LiberarDados> dados(
      pcre2_match_data_create_from_pattern(codigo_.get(), nullptr));
  if (!dados) return std::nullopt;
  // PCRE2 10.42 refuses a null subject even when it is empty.
  const char* sujeito = texto.data() ? texto.data() : "";
  const int n = pcre2_match(codigo_.get(), reinterpret_cast<PCRE2_SPTR>(sujeito), texto.size(), 0, 0,
                            dados.get(), nullptr);
  // No match, or a matching error (none of our patterns can reach a limit).
  if (n <= 0) return std::nullopt;
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(dados.get());
  Achado achado;
  // All groups, not only the n - 1 that were set: a later group may have
  // taken part while an earlier optional one did not.
  const std::uint32_t grupos = pcre2_get_ovector_count(dados.get());
  achado.grupos_.reserve(grupos);
  for (std::uint32_t g = 0; g < grupos; ++g) {
    const PCRE2_SIZE inicio = ovector[2 * g], fim = ovector[2 * g + 1];
    if (inicio == PCRE2_UNSET || g >= static_cast<std::uint32_t>(n)) {
      achado.grupos_.emplace_back(std::nullopt);
    } else {
      achado.grupos_.emplace_back(texto.substr(inicio, fim - inicio));
    }
  }
  return achado;
}

}  // namespace zn
