// Codex's rollout logs: the session and turn lines set the working folder and
// the model, and each new "token_count" event is one token row keyed by the
// file and its line number.
#include <charconv>

#include "json.hpp"
#include "linhas.hpp"

namespace zn::tokens {
namespace {

// Only these line and event types matter to the reader.
const Filtro<3> kFiltro({"token_count", "turn_context", "session_meta"});

std::string chave_de_linha(std::string_view arquivo, std::uint64_t linha) {
  char numero[24];
  const auto fim = std::to_chars(numero, numero + sizeof numero, linha).ptr;
  std::string chave;
  chave.reserve(arquivo.size() + 1 + static_cast<std::size_t>(fim - numero));
  chave.append(arquivo);
  chave += ':';
  chave.append(numero, fim);
  return chave;
}

// The difference the log means, wrapping instead of overflowing on absurd counts.
std::int64_t menos(std::int64_t a, std::int64_t b) noexcept {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}

// A "token_count" event: a row unless it has no last usage or repeats the
// previous cumulative total.
void evento(Json raiz, Json carga, std::string_view arquivo, std::uint64_t numero, ContextoCodex& contexto,
            std::vector<TokenLinha>& saida) {
  const auto info = membro(carga, "info");
  const auto ultimo = info ? membro(*info, "last_token_usage") : std::nullopt;
  if (!ultimo) return;
  if (const auto total = membro(*info, "total_token_usage")) {
    std::string texto_total = json_compacto(*total);
    if (contexto.ultimo_total == texto_total) return;
    contexto.ultimo_total = std::move(texto_total);
  }
  TokenLinha t;
  t.chave = chave_de_linha(arquivo, numero);
  t.fonte = "codex";
  t.provedor = "codex";
  t.modelo = contexto.modelo;
  t.cwd = contexto.cwd;
  t.quando = instante(raiz, "timestamp");
  const std::int64_t cache = inteiro(*ultimo, "cached_input_tokens");
  t.entrada = menos(inteiro(*ultimo, "input_tokens"), cache);
  t.saida = inteiro(*ultimo, "output_tokens");
  t.cache_lido = cache;
  t.cache_escrito = inteiro(*ultimo, "cache_write_input_tokens");
  saida.push_back(std::move(t));
}

}  // namespace

std::uint64_t ler_codex_tokens(std::string_view texto_lido, std::string_view arquivo, std::uint64_t antes,
                               ContextoCodex& contexto, Analisador& analisador,
                               std::vector<TokenLinha>& saida) {
  std::uint64_t numero = antes;
  return cada_linha(texto_lido, [&](std::string_view linha) {
    const std::uint64_t n = numero++;
    if (!kFiltro.pode_conter(linha)) return;
    const auto raiz = analisador.impl().analisar(linha);
    if (!raiz) return;
    const auto tipo = texto(membro(*raiz, "type"));
    if (!tipo) return;
    const auto carga = membro(*raiz, "payload");
    if (*tipo == "session_meta" || *tipo == "turn_context") {
      if (const auto cwd = carga ? texto(membro(*carga, "cwd")) : std::nullopt) contexto.cwd = *cwd;
      if (*tipo == "turn_context") {
        if (const auto modelo = carga ? texto(membro(*carga, "model")) : std::nullopt)
          contexto.modelo = *modelo;
      }
    } else if (*tipo == "event_msg" && carga && texto(membro(*carga, "type")) == "token_count") {
      evento(*raiz, *carga, arquivo, n, contexto, saida);
    }
  });
}

}  // namespace zn::tokens
