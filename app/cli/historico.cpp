// zn-usage history: each window's stored usage over the last days, drawn
// with block characters, or the points as JSON.
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <nlohmann/json.hpp>

#include "cli.hpp"
#include "zn/formato.hpp"
#include "zn/formato/grafico.hpp"
#include "zn/idioma.hpp"
#include "zn/texto.hpp"
#include "zn/usage/limites.hpp"

namespace zn::cli {
namespace {

using Json = nlohmann::ordered_json;

// Seconds in a day, used both for the period's start and for the day count in the heading.
constexpr std::int64_t kDia = 86'400;
// Fewest cells the chart gets, even when the terminal is too narrow for the label and the last
// figure.
constexpr std::size_t kLarguraMinima = 10;
// Longer labels are cut to this many characters, the last one an ellipsis.
constexpr std::size_t kLarguraRotuloMaxima = 34;

// The terminal's width when standard output is one, else $COLUMNS, else 80.
std::size_t largura_do_terminal() {
  winsize ws{};
  // ioctl fails when standard output is a pipe or a file; $COLUMNS is then used only when it
  // parses to 1 through 9999.
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  if (const char* c = std::getenv("COLUMNS")) {
    const long n = std::strtol(c, nullptr, 10);
    if (n > 0 && n < 10'000) return static_cast<std::size_t>(n);
  }
  return 80;
}

// Counts UTF-8 characters rather than bytes, so labels with "·" line up; longer text is returned
// unchanged.
std::string preencher(std::string texto, std::size_t largura) {
  const std::size_t n = contar_caracteres(texto);
  if (n < largura) texto.append(largura - n, ' ');
  return texto;
}

// The first `n` characters of well-formed UTF-8 text.
std::string prefixo_em_caracteres(const std::string& texto, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t contados = 0; i < texto.size(); ++i) {
    // Lead bytes are those not of the form 10xxxxxx. The loop stops on the lead byte of character
    // n+1, so no multi-byte character is split: "ab·c" with n = 2 stops at the lead byte of "·"
    // and gives "ab".
    const bool inicio = (static_cast<unsigned char>(texto[i]) & 0xC0) != 0x80;
    if (inicio && contados++ == n) break;
  }
  return texto.substr(0, i);
}

std::tm local(std::int64_t instante) {
  const std::time_t t = static_cast<std::time_t>(instante);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  return tm;
}

// "Dec 7" / "7 dez": a day in the order its language writes it.
std::string dia_curto(std::int64_t instante) {
  static constexpr const char* kMesesEn[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  static constexpr const char* kMesesPt[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                             "jul", "ago", "set", "out", "nov", "dez"};
  const std::tm tm = local(instante);
  const std::string dia = std::to_string(tm.tm_mday);
  // Month names are indexed by tm_mon (0 to 11); English puts the month first, Portuguese the day.
  return atual() == Idioma::en ? std::string(kMesesEn[tm.tm_mon]) + " " + dia
                               : dia + " " + kMesesPt[tm.tm_mon];
}

// The next local midnight after `instante`.
std::int64_t proxima_meia_noite(std::int64_t instante) {
  std::tm tm = local(instante);
  tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
  // mktime normalises the day past the month's end, so the 31st rolls into the next month;
  // tm_isdst = -1 lets it choose summer or winter time, keeping the result on midnight across a
  // change.
  ++tm.tm_mday;
  tm.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&tm));
}

// Day names under the columns where each local day begins, as many as fit
// without touching.
std::string eixo(std::int64_t desde, std::int64_t ate, std::size_t largura) {
  std::string linha;
  std::size_t ocupado = 0;
  // Seconds per cell: 7 days over 70 cells gives 8640 s, so a midnight 1.5 days after desde lands
  // in column 15.
  const double passo = static_cast<double>(ate - desde) / static_cast<double>(largura);
  // d > desde stops the loop when mktime fails or does not move forward, which would otherwise
  // repeat forever.
  for (std::int64_t d = proxima_meia_noite(desde); d < ate && d > desde; d = proxima_meia_noite(d)) {
    const auto coluna = static_cast<std::size_t>(static_cast<double>(d - desde) / passo);
    const std::string nome = dia_curto(d);
    // A name is skipped, not shifted, when it would overlap the previous one (ocupado includes a
    // one-space gap) or run past the chart's right edge.
    if (coluna < ocupado || coluna + nome.size() > largura) continue;
    linha.append(coluna - ocupado, ' ');
    linha += nome;
    ocupado = coluna + nome.size() + 1;
    linha += ' ';
  }
  return linha;
}

std::string rotulo(const SerieUso& s) {
  // rotulo_da_janela takes a Janela, so one is built from the series' id, label and duration; its
  // other fields are fixed values.
  const Janela j{s.janela, s.rotulo, 0, std::nullopt, s.duracao_min, Origem::oficial};
  return formato::nome(s.provedor) + " \u00b7 " + rotulo_da_janela(j);
}

std::string texto(const std::vector<SerieUso>& series, std::int64_t desde, std::int64_t ate) {
  if (series.empty())
    return t("Nenhuma leitura guardada nesse período.\n", "No stored readings in that period.\n");
  std::size_t largura_rotulo = 0;
  for (const SerieUso& s : series)
    largura_rotulo = std::max(largura_rotulo, contar_caracteres(rotulo(s)));
  largura_rotulo = std::min(largura_rotulo, kLarguraRotuloMaxima);
  // Label, a space, the cells, a space and the last figure ("100%" and an
  // estimate mark).
  const std::size_t total = largura_do_terminal();
  const std::size_t ocupado = largura_rotulo + 1 + 1 + 7;
  // An 80-column terminal with 20-character labels leaves 80 - 29 = 51 cells; under ocupado + 10
  // columns the chart keeps 10 cells and the line runs past the terminal's width.
  const std::size_t largura = total > ocupado + kLarguraMinima ? total - ocupado : kLarguraMinima;

  // The day count is the integer number of days, 7 by default.
  std::string r = t("Uso dos últimos ", "Usage over the last ") + std::to_string((ate - desde) / kDia) +
                  t(" dias", " days") + " (" + dia_curto(desde) + " \u2013 " + dia_curto(ate) + ")\n";
  for (const SerieUso& s : series) {
    std::string nome = rotulo(s);
    if (contar_caracteres(nome) > largura_rotulo)
      nome = prefixo_em_caracteres(nome, largura_rotulo - 1) + "\u2026";
    r += preencher(nome, largura_rotulo) + " " + formato::blocos(s, desde, ate, largura);
    // The newest point of the last stretch; every series is taken to hold a non-empty last
    // stretch.
    const PontoUso& ultimo = s.trechos.back().back();
    r += " " + formato::pct(ultimo.usado_pct);
    // The asterisk matches the legend printed below when any series ends on an estimate.
    if (ultimo.origem == Origem::estimado) r += "*";
    r += "\n";
  }
  // Indented past the labels and their space, so the day names sit under the cells.
  r += std::string(largura_rotulo + 1, ' ') + eixo(desde, ate, largura) + "\n";
  const bool tem_estimativa = std::any_of(series.begin(), series.end(), [](const SerieUso& s) {
    return s.trechos.back().back().origem == Origem::estimado;
  });
  if (tem_estimativa) r += t("* estimado\n", "* estimated\n");
  return r;
}

// Unlike the chart, the JSON keeps every point, grouped in stretches as the series holds them,
// with the period bounds in seconds.
std::string json(const std::vector<SerieUso>& series, std::int64_t desde, std::int64_t ate) {
  Json doc;
  doc["desde"] = desde;
  doc["ate"] = ate;
  Json lista = Json::array();
  for (const SerieUso& s : series) {
    Json o;
    o["provedor"] = provedor_texto(s.provedor);
    o["janela"] = s.janela;
    o["rotulo"] = s.rotulo;
    o["duracao_min"] = s.duracao_min;
    o["reinicios"] = s.reinicios;
    Json trechos = Json::array();
    for (const auto& trecho : s.trechos) {
      Json pontos = Json::array();
      for (const PontoUso& p : trecho)
        pontos.push_back(
            {{"quando", p.quando}, {"usado_pct", p.usado_pct}, {"origem", origem_texto(p.origem)}});
      trechos.push_back(std::move(pontos));
    }
    o["trechos"] = std::move(trechos);
    lista.push_back(std::move(o));
  }
  doc["series"] = std::move(lista);
  return doc.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace

// The period reaches back 7 days from now unless dias says otherwise; when windows are named,
// series of other windows are dropped before output.
int historico(const Opcoes& o) {
  const auto medidor = abrir_medidor(o);
  const std::int64_t ate = agora_do_sistema();
  const std::int64_t desde = ate - static_cast<std::int64_t>(o.dias.value_or(7)) * kDia;
  std::vector<SerieUso> series = medidor->historico(desde);
  if (!o.janelas.empty()) {
    std::erase_if(series, [&](const SerieUso& s) {
      return std::find(o.janelas.begin(), o.janelas.end(), s.janela) == o.janelas.end();
    });
  }
  const std::string saida = o.json ? json(series, desde, ate) : texto(series, desde, ate);
  std::fwrite(saida.data(), 1, saida.size(), stdout);
  // A database error goes to standard error after the output and leaves the exit status 0.
  if (const auto erro = medidor->erro_banco()) std::fprintf(stderr, "zn-usage: %s\n", erro->c_str());
  medidor->encerrar();
  return 0;
}

}  // namespace zn::cli
