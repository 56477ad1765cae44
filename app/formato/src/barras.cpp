#include "zn/formato/barras.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "zn/idioma.hpp"
#include "zn/texto.hpp"
#include "zn/usage/limites.hpp"

namespace zn::formato {
namespace {

// Control characters (C0, DEL, C1) become spaces: a label must never start
// a new line of a line-based protocol or reach a terminal as a sequence.
std::string sem_controles(std::string_view bruto) {
  const std::string texto = utf8_lossy(bruto);
  std::string r;
  r.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const auto c = static_cast<unsigned char>(texto[i]);
    if (c < 0x20 || c == 0x7f) {
      r += ' ';
    } else if (c == 0xc2 && i + 1 < texto.size() && static_cast<unsigned char>(texto[i + 1]) < 0xa0) {
      r += ' ';  // U+0080..U+009F
      ++i;
    } else {
      r += texto[i];
    }
  }
  return r;
}

std::string pango(std::string_view texto) {
  std::string r;
  for (const char c : texto) {
    switch (c) {
      case '&':
        r += "&amp;";
        break;
      case '<':
        r += "&lt;";
        break;
      case '>':
        r += "&gt;";
        break;
      case '\'':
        r += "&apos;";
        break;
      case '"':
        r += "&quot;";
        break;
      default:
        r += c;
    }
  }
  return r;
}

// tmux reads "#[" as a style and "##" as one '#'.
std::string tmux(std::string_view texto) {
  std::string r;
  for (const char c : texto) {
    r += c;
    if (c == '#') r += '#';
  }
  return r;
}

// polybar reads "%{" as a tag, and from 3.7 on "%%" as one '%'. A zero-width
// space after every '%' of a label keeps both versions from reading either,
// also where the label ends just before the closing tag.
std::string polybar(std::string_view texto) {
  std::string r;
  for (const char c : texto) {
    r += c;
    if (c == '%') r += "\u200b";
  }
  return r;
}

std::string percentual(double pct) {
  if (!std::isfinite(pct)) return formato::pct(pct);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f%%", std::round(pct) == 0 ? 0.0 : std::round(pct));
  return buf;
}

// The parts of the line before any markup: the percentage, and the rest
// (provider and label), which holds text from the readers.
struct Partes {
  std::string pct = "\u2014";
  std::string resto;
  Faixa faixa = Faixa::bom;
  int percentage = 0;
};

Partes partes(const std::vector<Leitura>& leituras, const Icone& icone, std::int64_t agora) {
  Partes p;
  const auto d = destaque(leituras, agora);
  p.faixa = icone.texto ? icone.faixa : Faixa::bom;
  if (!d) return p;
  // Rounded as the icon rounds, so the bar and the tray show the same figure.
  p.pct = percentual(d->janela.usado_pct);
  p.resto = nome(d->provedor) + " \u00b7 " + sem_controles(rotulo(d->janela));
  if (!icone.texto) p.faixa = faixa_de(ritmada_de(d->janela, agora));
  const double limitado =
      std::isfinite(d->janela.usado_pct) ? std::clamp(d->janela.usado_pct, 0.0, 100.0) : 0;
  p.percentage = static_cast<int>(std::lround(limitado));
  return p;
}

std::string linha_da_janela(const Janela& j, std::int64_t agora) {
  std::string s = "  " + rotulo(j) + ": " + pct(j.usado_pct);
  const auto ritmada = ritmada_de(j, agora);
  s += " \u00b7 " + selo(faixa_de(ritmada));
  if (const auto origem = rotulo_origem(j.origem)) s += " (" + *origem + ")";
  if (j.reinicia_em) s += " \u00b7 " + reinicio(*j.reinicia_em - agora);
  if (ritmada && j.duracao_min >= 10080) s += " \u00b7 " + formato::ritmada(*ritmada);
  if (const auto acaba = acaba_em_de(j, agora)) s += " \u00b7 " + acaba_em(*acaba - agora);
  return s;
}

// One line per reading and one per window; each line cleaned on its own.
std::string dica(const std::vector<Leitura>& leituras, std::int64_t agora) {
  std::vector<std::string> linhas;
  if (leituras.empty()) linhas.push_back(sem_leituras());
  for (const Leitura& l : leituras) {
    std::string cabecalho =
        nome(l.provedor) + " \u00b7 " + lido(std::max<std::int64_t>(agora - l.lido_em, 0));
    if (l.desatualizada) cabecalho += " \u00b7 " + desatualizado();
    linhas.push_back(cabecalho);
    if (const auto m = mensagem(l)) linhas.push_back("  " + *m);
    for (const Janela& j : l.janelas)
      linhas.push_back(linha_da_janela(j, agora));
  }
  std::string r;
  for (const std::string& linha : linhas)
    r += (r.empty() ? "" : "\n") + pango(sem_controles(linha));
  return r;
}

std::string juntar(const std::string& pct, const std::string& resto) {
  return resto.empty() ? pct : pct + " " + resto;
}

}  // namespace

std::optional<Barra> barra_de_texto(std::string_view texto) {
  if (texto == "waybar") return Barra::waybar;
  if (texto == "i3blocks") return Barra::i3blocks;
  if (texto == "polybar") return Barra::polybar;
  if (texto == "tmux") return Barra::tmux;
  if (texto == "plain") return Barra::plain;
  return std::nullopt;
}

std::string cor_hex(CorFaixa c) {
  struct Rgb {
    double r, g, b;
  };
  Rgb rgb{};
  switch (c) {
    case CorFaixa::verde:
      rgb = {0.419, 0.721, 0.551};
      break;
    case CorFaixa::ambar:
      rgb = {0.963, 0.703, 0.23};
      break;
    case CorFaixa::vermelho:
      rgb = {0.909, 0.376, 0.356};
      break;
  }
  const auto byte = [](double v) {
    return static_cast<unsigned>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
  };
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", byte(rgb.r), byte(rgb.g), byte(rgb.b));
  return buf;
}

std::optional<Destaque> destaque(const std::vector<Leitura>& leituras, std::int64_t agora) {
  std::vector<Destaque> piores;
  Leitura todas;
  for (const Leitura& l : leituras) {
    if (auto j = pior_semanal(l, agora)) {
      todas.janelas.push_back(*j);
      piores.push_back({l.provedor, std::move(*j)});
    }
  }
  const auto pior = pior_semanal(todas, agora);
  if (!pior) return std::nullopt;
  // pior_semanal gives ties to the later window, so the later equal one is it.
  for (auto it = piores.rbegin(); it != piores.rend(); ++it) {
    if (it->janela == *pior) return *it;
  }
  return std::nullopt;
}

std::string linha_de_barra(Barra barra, const std::vector<Leitura>& leituras, const Icone& icone,
                           std::int64_t agora) {
  const Partes p = partes(leituras, icone, agora);
  const std::string hex = cor_hex(cor(p.faixa));
  switch (barra) {
    case Barra::waybar: {
      nlohmann::ordered_json o;
      o["text"] = "<span color='" + hex + "'>" + pango(juntar(p.pct, p.resto)) + "</span>";
      o["tooltip"] = dica(leituras, agora);
      o["class"] = std::string(faixa_texto(p.faixa));
      o["percentage"] = p.percentage;
      return o.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    }
    case Barra::i3blocks:
      return juntar(p.pct, p.resto) + "\n" + p.pct + "\n" + hex + "\n";
    case Barra::polybar:
      return "%{F" + hex + "}" + polybar(juntar(p.pct, p.resto)) + "%{F-}\n";
    case Barra::tmux:
      return "#[fg=" + hex + "]" + tmux(juntar(p.pct, p.resto)) + "#[default]\n";
    case Barra::plain:
      return juntar(p.pct, p.resto) + "\n";
  }
  return "\n";
}

}  // namespace zn::formato
