// Pieces of the reports shared by the period report and the window report.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "zn/store.hpp"
#include "zn/usage/relatorio.hpp"

namespace zn::relatorio_interno {

// A report row being summed: tokens, what could be priced, and which models
// could not.
struct Acumulado {
  std::set<std::string> fontes;
  std::set<std::string> modelos;
  std::set<std::string> sem_preco;
  ContagemTokens tokens;
  double custo = 0;
  bool algum_custo = false;  // some part of the row was priced
  std::map<std::string, Acumulado> por_modelo;

  // Adds one group of the store's sums, priced from `precos`; with
  // `detalhar` also to the row of its model.
  void somar(const SomaTokens& g, const std::vector<PrecoModelo>& precos, bool detalhar);
  LinhaRelatorio linha(std::string chave, std::optional<Data> inicio) const;
};

// The cuts of a report in one zone: the instant each period starts (Unix
// milliseconds) and its first day.
struct Cortes {
  std::vector<std::int64_t> instantes;
  std::vector<Data> dias;
};

}  // namespace zn::relatorio_interno
