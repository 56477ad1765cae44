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
  std::string pintar(const std::string& texto, const char* codigo) const {
    return ativas ? std::string("\x1b[") + codigo + "m" + texto + "\x1b[0m" : texto;
  }
  // The band's colour as the desktop shows it, in the terminal's palette;
  // an outdated reading is dimmed as the shell greys it.
  std::string faixa(const std::string& texto, Faixa f, bool apagada) const {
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
  const double limitado = std::isfinite(pct) ? std::clamp(pct, 0.0, 100.0) : 0.0;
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
  if (j.duracao_min >= 10080) return ritmada_semanal(r);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", r);
  std::string n = buf;
  if (atual() == Idioma::pt) std::replace(n.begin(), n.end(), '.', ',');
  return t("Ritmo ", "Pace ") + n + "%";
}

// The width of the label column: the widest label shown, and never narrower
// than kLarguraRotulo, so every row's columns line up.
std::size_t largura_rotulos(const std::vector<Leitura>& leituras) {
  std::size_t largura = kLarguraRotulo;
  for (const Leitura& l : leituras) {
    for (const Janela& j : l.janelas)
      largura = std::max(largura, contar_caracteres(rotulo_da_janela(j)));
  }
  return largura;
}

void janela(std::string& s, const Janela& j, std::int64_t agora, bool apagada, std::size_t largura,
            const Cores& c) {
  const auto ritmada = ritmada_de(j, agora);
  const Faixa f = faixa_de(ritmada);
  std::string linha = "  " + preencher(rotulo_da_janela(j), largura) + " ";
  linha += c.faixa(preencher(formato::pct(j.usado_pct), 5) + " " + barra(j.usado_pct), f, apagada);
  linha += "  " + c.faixa(formato::selo(f), f, apagada);
  if (const auto origem = formato::rotulo_origem(j.origem)) linha += " (" + *origem + ")";
  if (j.reinicia_em) linha += " \u00b7 " + formato::reinicio(subtrair_saturado(*j.reinicia_em, agora));
  s += linha + "\n";
  if (ritmada) {
    std::string extra = ritmo(j, *ritmada);
    if (const auto acaba = acaba_em_de(j, agora)) {
      extra += " \u00b7 " + acaba_em_texto(subtrair_saturado(*acaba, agora));
    }
    s += "  " + std::string(largura + 1, ' ') + extra + "\n";
  }
}

// "read 5m ago", "read 2h ago · outdated"; a provider that failed with
// nothing stored was never read, and its message (below) says why.
std::string quando_lida(const Leitura& l, std::int64_t agora, const Cores& c) {
  if (formato::nunca_lida(l)) return c.pintar(formato::nao_lido(), "2");
  std::string texto = formato::lido(std::max<std::int64_t>(subtrair_saturado(agora, l.lido_em), 0));
  if (l.desatualizada) texto += " \u00b7 " + c.pintar(formato::desatualizado(), "2");
  return texto;
}

}  // namespace

std::string relatorio(const Resultado& r, bool cores) {
  const Cores c{cores};
  std::string s;
  if (r.leituras.empty()) s += formato::sem_leituras() + "\n";
  const std::size_t largura = largura_rotulos(r.leituras);
  for (const Leitura& l : r.leituras) {
    s += c.pintar(formato::nome(l.provedor), "1") + " \u00b7 " + quando_lida(l, r.agora, c) + "\n";
    if (const auto m = formato::mensagem(l)) s += "  " + *m + "\n";
    for (const Janela& j : l.janelas)
      janela(s, j, r.agora, l.desatualizada, largura, c);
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
