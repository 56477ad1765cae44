// The window report: what each provider's current 5-hour window has cost in
// tokens and dollars, next to how much of the window it used.
#include <algorithm>
#include <limits>

#include "internos.hpp"
#include "zn/usage/limites.hpp"

namespace zn {
namespace {

using relatorio_interno::Acumulado;

constexpr std::int64_t kMeiaHora = 1800;

Resultado<Acumulado> somar(Store& banco, const std::string& fonte, std::int64_t de, std::int64_t ate,
                           const std::vector<PrecoModelo>& precos) {
  ConsultaSomas q;
  q.inicio = de * 1000;
  q.fim = ate * 1000;
  q.fontes = {fonte};
  const auto somas = banco.tokens_somados(q);
  if (!somas) return somas.erro();
  Acumulado a;
  for (const SomaTokens& g : *somas)
    a.somar(g, precos, false);
  return a;
}

}  // namespace

std::optional<std::string> fonte_de_tokens(Provedor p) {
  // The token readers tag Claude's and Codex's rows with their providers' ids.
  if (p == Provedor::antigravity) return std::nullopt;
  return std::string(provedor_texto(p));
}

Resultado<std::vector<JanelaTokens>> relatorio_janela(Store& banco, const std::vector<Leitura>& leituras,
                                                      std::int64_t agora) {
  auto precos = banco.precos();
  if (!precos) return precos.erro();
  std::vector<JanelaTokens> r;
  for (const Leitura& l : leituras) {
    const auto fonte = fonte_de_tokens(l.provedor);
    if (!fonte) continue;
    const auto j = std::find_if(l.janelas.begin(), l.janelas.end(),
                                [](const Janela& x) { return x.id == "5h" && x.reinicia_em; });
    if (j == l.janelas.end()) continue;

    JanelaTokens jt;
    jt.provedor = l.provedor;
    jt.janela = *j;
    // A log can carry any reset instant: the start saturates, and stays
    // where its milliseconds still fit.
    jt.inicio = std::max(subtrair_saturado(*j->reinicia_em, static_cast<std::int64_t>(j->duracao_min) * 60),
                         std::numeric_limits<std::int64_t>::min() / 1000);
    const auto desde_inicio = somar(banco, *fonte, jt.inicio, agora, *precos);
    if (!desde_inicio) return desde_inicio.erro();
    const LinhaRelatorio janela = desde_inicio->linha("", std::nullopt);
    jt.tokens = janela.tokens;
    jt.custo = janela.custo;
    jt.sem_preco = janela.sem_preco;

    const auto recente = somar(banco, *fonte, agora - kMeiaHora, agora, *precos);
    if (!recente) return recente.erro();
    jt.tokens_por_minuto = static_cast<double>(recente->tokens.total()) / 30.0;
    if (recente->algum_custo) jt.dolares_por_hora = recente->custo * 2.0;
    if (j->usado_pct > 0) jt.tokens_por_pct = static_cast<double>(jt.tokens.total()) / j->usado_pct;
    r.push_back(std::move(jt));
  }
  return r;
}

}  // namespace zn
