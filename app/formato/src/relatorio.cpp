#include "zn/formato/relatorio.hpp"

#include <cmath>
#include <cstdio>

#include "zn/idioma.hpp"

namespace zn::formato {
namespace {

char separador_de_milhares() {
  return atual() == Idioma::pt ? '.' : ',';
}

char separador_decimal() {
  return atual() == Idioma::pt ? ',' : '.';
}

// The digits of a non-negative whole number with the thousands separator.
std::string agrupar(std::string digitos) {
  const char sep = separador_de_milhares();
  for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(digitos.size()) - 3; i > 0; i -= 3)
    digitos.insert(static_cast<std::size_t>(i), 1, sep);
  return digitos;
}

// `valor` with `casas` decimals, grouped; the sign apart.
std::string com_casas(double valor, int casas) {
  if (!std::isfinite(valor)) return std::isnan(valor) ? "0" : (valor > 0 ? "inf" : "-inf");
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", casas, std::fabs(valor));
  const std::string texto = buf;
  const auto ponto = texto.find('.');
  std::string r = agrupar(texto.substr(0, ponto));
  if (ponto != std::string::npos) r += separador_decimal() + texto.substr(ponto + 1);
  const bool zero = texto.find_first_not_of("0.") == std::string::npos;
  return (valor < 0 && !zero ? "-" : "") + r;
}

}  // namespace

std::string milhares(std::int64_t n) {
  const std::string digitos = std::to_string(n);
  if (n < 0) return "-" + agrupar(digitos.substr(1));
  return agrupar(digitos);
}

std::string dolares(double valor) {
  const std::string n = com_casas(valor, 2);
  return n.front() == '-' ? "-$" + n.substr(1) : "$" + n;
}

OrdemData ordem_de_data(std::string_view f, std::string_view nome_locale) {
  if (nome_locale.empty() || nome_locale == "C" || nome_locale == "POSIX" || nome_locale.starts_with("C.")) {
    return {};
  }
  if (f == "%D") return {OrdemData::Ordem::mes_dia_ano, '/'};
  std::size_t p_dia = std::string_view::npos, p_mes = std::string_view::npos, p_ano = std::string_view::npos;
  char separador = 0;
  for (std::size_t i = 0; i + 1 < f.size(); ++i) {
    if (f[i] != '%') {
      if (separador == 0 && (f[i] == '/' || f[i] == '.' || f[i] == '-')) separador = f[i];
      continue;
    }
    const char c = f[++i];
    if (c == 'd' || c == 'e') p_dia = i;
    if (c == 'm') p_mes = i;
    if (c == 'y' || c == 'Y') p_ano = i;
    if (c == 'F') return {};
  }
  if (p_dia == std::string_view::npos || p_mes == std::string_view::npos || p_ano == std::string_view::npos ||
      separador == 0) {
    return {};
  }
  if (p_ano < p_mes && p_mes < p_dia) return {OrdemData::Ordem::iso, separador};
  if (p_dia < p_mes) return {OrdemData::Ordem::dia_mes_ano, separador};
  return {OrdemData::Ordem::mes_dia_ano, separador};
}

std::string data(const Data& d, OrdemData o) {
  char buf[48];
  const char s = o.separador;
  switch (o.ordem) {
    case OrdemData::Ordem::dia_mes_ano:
      std::snprintf(buf, sizeof buf, "%02u%c%02u%c%04d", d.dia, s, d.mes, s, d.ano);
      break;
    case OrdemData::Ordem::mes_dia_ano:
      std::snprintf(buf, sizeof buf, "%02u%c%02u%c%04d", d.mes, s, d.dia, s, d.ano);
      break;
    case OrdemData::Ordem::iso:
      std::snprintf(buf, sizeof buf, "%04d%c%02u%c%02u", d.ano, s, d.mes, s, d.dia);
      break;
  }
  return buf;
}

std::string mes(const Data& d, OrdemData o) {
  char buf[32];
  if (o.ordem == OrdemData::Ordem::iso) {
    std::snprintf(buf, sizeof buf, "%04d%c%02u", d.ano, o.separador, d.mes);
  } else {
    std::snprintf(buf, sizeof buf, "%02u%c%04d", d.mes, o.separador, d.ano);
  }
  return buf;
}

}  // namespace zn::formato
