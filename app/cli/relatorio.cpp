/*
 * Renders a status run as terminal text: one header per reading with its age and an outdated mark,
 * then one line per window with percentage, a 20-cell bar, the band's mark, origin and reset time,
 * plus a pace line when one can be computed; last come the icon, the alerts and any database
 * error. Colour comes only through Cores and is dropped when disabled.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cli.hpp"
#include "zn/formato.hpp"
#include "zn/idioma.hpp"
#include "zn/texto.hpp"
#include "zn/usage/limites.hpp"

namespace zn::cli {
namespace {

constexpr int kCelulas = 20;
constexpr std::size_t kLarguraRotulo = 22;

struct Cores {
  bool ativas;
  // An ANSI SGR sequence around the text, reset after it; with colour off the text is returned
  // unchanged.
  std::string pintar(const std::string& texto, const char* codigo) const {
    return ativas ? std::string("\x1b[") + codigo + "m" + texto + "\x1b[0m" : texto;
  }
  // The band's colour as the desktop shows it, in the terminal's palette;
  // an outdated reading is dimmed as the shell greys it.
  std::string faixa(const std::string& texto, Faixa f, bool apagada) const {
    // Dimming wins over the band's colour.
    if (apagada) return pintar(texto, "2");
    switch (formato::cor(f)) {
      case formato::CorFaixa::verde:
        return pintar(texto, "32");
      case formato::CorFaixa::ambar:
        return pintar(texto, "33");
      case formato::CorFaixa::vermelho:
        return pintar(texto, "31");
    }
    return texto;
  }
};

std::string barra(double pct) {
  // NaN and infinities draw an empty bar; other values are held to 0 through 100.
  const double limitado = std::isfinite(pct) ? std::clamp(pct, 0.0, 100.0) : 0.0;
  // Rounded to the nearest cell: 42% gives 8.4, so 8 full cells and 12 light ones.
  const int cheias = static_cast<int>(std::lround(limitado / 100.0 * kCelulas));
  std::string b;
  for (int i = 0; i < kCelulas; ++i)
    b += i < cheias ? "\u2588" : "\u2591";
  return b;
}

std::string preencher(std::string texto, std::size_t largura) {
  const std::size_t n = contar_caracteres(texto);
  if (n < largura) texto.append(largura - n, ' ');
  return texto;
}

std::string ritmo(const Janela& j, double r) {
  // 10080 minutes is a week; such windows use the weekly phrasing.
  if (j.duracao_min >= 10080) return ritmada_semanal(r);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", r);
  std::string n = buf;
  // Portuguese writes a decimal comma.
  if (atual() == Idioma::pt) std::replace(n.begin(), n.end(), '.', ',');
  return t("Ritmo ", "Pace ") + n + "%";
}

void janela(std::string& s, const Janela& j, std::int64_t agora, bool apagada, const Cores& c) {
  const auto ritmada = ritmada_de(j, agora);
  const Faixa f = faixa_de(ritmada);
  std::string linha = "  " + preencher(rotulo_da_janela(j), kLarguraRotulo) + " ";
  // The percentage is padded to 5 characters so the bars line up.
  linha += c.faixa(preencher(formato::pct(j.usado_pct), 5) + " " + barra(j.usado_pct), f, apagada);
  linha += "  " + c.faixa(formato::selo(f), f, apagada);
  if (const auto origem = formato::rotulo_origem(j.origem)) linha += " (" + *origem + ")";
  if (j.reinicia_em) linha += " \u00b7 " + formato::reinicio(*j.reinicia_em - agora);
  s += linha + "\n";
  if (ritmada) {
    std::string extra = ritmo(j, *ritmada);
    if (const auto acaba = acaba_em_de(j, agora)) extra += " \u00b7 " + acaba_em_texto(*acaba - agora);
    // The pace line is indented past the label column, under the percentage.
    s += "  " + std::string(kLarguraRotulo + 1, ' ') + extra + "\n";
  }
}

}  // namespace

std::string relatorio(const Resultado& r, bool cores) {
  const Cores c{cores};
  std::string s;
  if (r.leituras.empty()) s += formato::sem_leituras() + "\n";
  for (const Leitura& l : r.leituras) {
    std::string cabecalho = c.pintar(formato::nome(l.provedor), "1");
    // Held at 0 so a reading stamped after agora reads as just taken.
    cabecalho += " \u00b7 " + formato::lido(std::max<std::int64_t>(r.agora - l.lido_em, 0));
    if (l.desatualizada) cabecalho += " \u00b7 " + c.pintar(formato::desatualizado(), "2");
    s += cabecalho + "\n";
    if (const auto m = formato::mensagem(l)) s += "  " + *m + "\n";
    for (const Janela& j : l.janelas)
      janela(s, j, r.agora, l.desatualizada, c);
  }
  s += "\n" + t("Ícone: ", "Icon: ");
  s += r.icone.texto
           ? c.faixa(*r.icone.texto + " (" + formato::selo(r.icone.faixa) + ")", r.icone.faixa, false)
           : t("sem texto", "no text");
  s += "\n";
  if (r.avisos) {
    for (const Aviso& a : *r.avisos)
      s += t("Aviso: ", "Alert: ") + a.texto + "\n";
  }
  if (r.erro_banco) s += c.pintar(t("Banco: ", "Database: ") + *r.erro_banco, "31") + "\n";
  return s;
}

}  // namespace zn::cli
