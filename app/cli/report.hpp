// Laying out `zn-usage report`: tables and JSON from the core's reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "zn/formato/relatorio.hpp"
#include "zn/usage/relatorio.hpp"

namespace zn::cli {

struct Aparencia {
  bool cores = false;
  std::size_t colunas = 0;  // terminal width; 0: no limit
  formato::OrdemData ordem_data;
};

std::string tabela_relatorio(const Relatorio& r, const PedidoRelatorio& p, const Aparencia& a);
std::string texto_janela(const std::vector<JanelaTokens>& janelas, std::int64_t agora, const Aparencia& a);

std::string json_relatorio(const Relatorio& r, const PedidoRelatorio& p);
std::string json_janela(const std::vector<JanelaTokens>& janelas, std::int64_t agora);

}  // namespace zn::cli
