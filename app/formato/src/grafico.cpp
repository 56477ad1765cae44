#include "zn/formato/grafico.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace zn::formato {
namespace {

constexpr const char* kNiveis[] = {"\u2581", "\u2582", "\u2583", "\u2584",
                                   "\u2585", "\u2586", "\u2587", "\u2588"};

const char* bloco(double pct) {
  const double limitado = std::isfinite(pct) ? std::clamp(pct, 0.0, 100.0) : 0.0;
  const int nivel = std::min(static_cast<int>(limitado / 100.0 * 8), 7);
  return kNiveis[nivel];
}

}  // namespace

std::string blocos(const SerieUso& serie, std::int64_t desde, std::int64_t ate, std::size_t largura) {
  if (largura == 0 || ate <= desde) return {};
  const double passo = static_cast<double>(ate - desde) / static_cast<double>(largura);
  std::string linha;
  for (std::size_t i = 0; i < largura; ++i) {
    const auto inicio = desde + static_cast<std::int64_t>(std::floor(passo * static_cast<double>(i)));
    const auto fim = desde + static_cast<std::int64_t>(std::floor(passo * static_cast<double>(i + 1)));
    // The readings inside the cell, else the line through it.
    std::optional<double> maior;
    for (const auto& trecho : serie.trechos) {
      for (const PontoUso& p : trecho) {
        if (p.quando >= inicio && p.quando < fim) maior = std::max(maior.value_or(p.usado_pct), p.usado_pct);
      }
    }
    if (!maior) maior = valor_em(serie, inicio + (fim - inicio) / 2);
    linha += maior ? bloco(*maior) : " ";
  }
  return linha;
}

}  // namespace zn::formato
