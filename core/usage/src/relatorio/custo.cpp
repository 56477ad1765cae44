// Prices and costs: the reported cost of a row where it has one, else its
// tokens times the price of its model.
#include <algorithm>
#include <cctype>

#include "internos.hpp"

namespace zn {
namespace {

// "-" followed by eight digits at the end, as in "claude-haiku-4-5-20251001".
std::string_view sem_sufixo_de_data(std::string_view modelo) {
  constexpr std::size_t kSufixo = 9;
  if (modelo.size() <= kSufixo || modelo[modelo.size() - kSufixo] != '-') return modelo;
  const std::string_view data = modelo.substr(modelo.size() - 8);
  if (!std::all_of(data.begin(), data.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
    return modelo;
  return modelo.substr(0, modelo.size() - kSufixo);
}

const PrecoModelo* exato(const std::vector<PrecoModelo>& precos, std::string_view modelo) {
  const auto it =
      std::find_if(precos.begin(), precos.end(), [&](const PrecoModelo& p) { return p.modelo == modelo; });
  return it == precos.end() ? nullptr : &*it;
}

double custo_de(const ContagemTokens& t, const PrecoModelo& p) {
  return (static_cast<double>(t.entrada) * p.entrada + static_cast<double>(t.saida) * p.saida +
          static_cast<double>(t.cache_escrito) * p.cache_escrito +
          static_cast<double>(t.cache_lido) * p.cache_lido) /
         1e6;
}

std::vector<std::string> lista(const std::set<std::string>& s) {
  return {s.begin(), s.end()};
}

}  // namespace

std::optional<PrecoModelo> preco_de(const std::vector<PrecoModelo>& precos, std::string_view modelo) {
  // A row without a model name says nothing about which price applies.
  if (modelo.empty()) return std::nullopt;
  if (const auto* p = exato(precos, modelo)) return *p;
  if (const auto base = sem_sufixo_de_data(modelo); base.size() != modelo.size()) {
    if (const auto* p = exato(precos, base)) return *p;
  }
  const PrecoModelo* maior = nullptr;
  for (const PrecoModelo& p : precos) {
    // An empty name would be a prefix of every model.
    if (p.modelo.empty() || !modelo.starts_with(p.modelo)) continue;
    if (!maior || p.modelo.size() > maior->modelo.size()) maior = &p;
  }
  if (maior) return *maior;
  return std::nullopt;
}

namespace relatorio_interno {

void Acumulado::somar(const SomaTokens& g, const std::vector<PrecoModelo>& precos, bool detalhar) {
  fontes.insert(g.fonte);
  modelos.insert(g.modelo);
  tokens += g.tokens;
  if (g.linhas > g.linhas_sem_custo) {
    custo += g.custo_informado;
    algum_custo = true;
  }
  if (g.linhas_sem_custo > 0) {
    if (const auto p = preco_de(precos, g.modelo)) {
      custo += custo_de(g.sem_custo, *p);
      algum_custo = true;
    } else {
      sem_preco.insert(g.modelo);
    }
  }
  if (detalhar) por_modelo[g.modelo].somar(g, precos, false);
}

LinhaRelatorio Acumulado::linha(std::string chave, std::optional<Data> inicio) const {
  LinhaRelatorio l;
  l.chave = std::move(chave);
  l.inicio = inicio;
  l.fontes = lista(fontes);
  l.modelos = lista(modelos);
  l.tokens = tokens;
  if (algum_custo) l.custo = custo;
  l.sem_preco = lista(sem_preco);
  for (const auto& [modelo, a] : por_modelo)
    l.detalhe.push_back(a.linha(modelo, inicio));
  return l;
}

}  // namespace relatorio_interno
}  // namespace zn
