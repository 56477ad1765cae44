// Claude's session logs: one JSON object per line; a line that names its
// message id and carries a usage object is one token row.
#include "json.hpp"
#include "linhas.hpp"

namespace zn::tokens {
namespace {

// A Claude line counts only with a "usage" member.
const Filtro<1> kFiltro({"usage"});

}  // namespace

void ler_claude(std::string_view conteudo, Analisador& analisador, std::vector<TokenLinha>& saida) {
  cada_linha(conteudo, [&](std::string_view linha) {
    if (!kFiltro.pode_conter(linha)) return;
    const auto raiz = analisador.impl().analisar(linha);
    if (!raiz) return;
    const auto mensagem = membro(*raiz, "message");
    if (!mensagem) return;
    const auto id = texto(membro(*mensagem, "id"));
    const auto uso = membro(*mensagem, "usage");
    if (!id || !uso) return;

    TokenLinha t;
    t.chave.reserve(7 + id->size());
    t.chave = "claude:";
    t.chave += *id;
    t.fonte = "claude";
    t.provedor = "claude";
    t.modelo = texto(membro(*mensagem, "model")).value_or("");
    t.cwd = texto(membro(*raiz, "cwd")).value_or("");
    t.quando = instante(*raiz, "timestamp");
    t.entrada = inteiro(*uso, "input_tokens");
    t.saida = inteiro(*uso, "output_tokens");
    t.cache_lido = inteiro(*uso, "cache_read_input_tokens");
    t.cache_escrito = inteiro(*uso, "cache_creation_input_tokens");
    saida.push_back(std::move(t));
  });
}

}  // namespace zn::tokens
