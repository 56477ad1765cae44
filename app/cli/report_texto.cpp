// The report as a table people read: aligned columns, thousands grouped,
// the cache columns dropped first when the terminal is narrow.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

#include "report.hpp"
#include "zn/formato.hpp"
#include "zn/idioma.hpp"
#include "zn/texto.hpp"
#include "zn/usage/limites.hpp"

namespace zn::cli {
namespace {

// Cells are indexed by the numeric value of Col, and Tabela::texto right-aligns every column from
// entrada on through c >= Col::entrada. Both depend on this order matching the order montar builds
// cells in.
enum class Col : std::uint8_t {
  periodo,
  fontes,
  modelos,
  entrada,
  saida,
  cache_escrito,
  cache_lido,
  total,
  custo
};
// In the table, cabecalho and total rows are bold, detalhe rows are dimmed, and a rule is drawn
// after the header and before the total.
enum class Tipo : std::uint8_t { cabecalho, linha, detalhe, total };

// The model list is the one column without a natural width: it is cut
// short at this width, and down to the minimum on narrow terminals.
// --breakdown and --json give every name.
constexpr std::size_t kMinModelos = 12;
// Tabela's constructor caps the models column at kMaxModelos. encolher_modelos may narrow it
// further, but not below kMinModelos.
constexpr std::size_t kMaxModelos = 32;
// Marks a missing cost. Tabela::texto compares cells against this same string to dim them, so
// custo and that check must keep using it.
constexpr const char* kTraco = "\u2014";

struct Linha {
  Tipo tipo;
  std::vector<std::string> celulas;  // one per Col
};

// Wraps the text in an ANSI SGR sequence and ends it with reset code 0 so the style does not spill
// onto later text. The codes used here are "1" (bold), "2" (dim) and "33" (yellow).
std::string pintar(const Aparencia& a, const std::string& texto, const char* codigo) {
  return a.cores ? std::string("\x1b[") + codigo + "m" + texto + "\x1b[0m" : texto;
}

std::string juntar(const std::vector<std::string>& partes) {
  std::string r;
  for (const auto& p : partes)
    r += (r.empty() ? "" : ", ") + p;
  return r;
}

std::string nome_fonte(const std::string& f) {
  if (f == "claude") return "Claude";
  if (f == "codex") return "Codex";
  if (f == "opencode") return "OpenCode";
  return f;
}

std::string fontes(const std::vector<std::string>& f) {
  std::vector<std::string> nomes;
  for (const auto& x : f)
    nomes.push_back(nome_fonte(x));
  return juntar(nomes);
}

// No cost gives the dash. A "+" marks a cost that leaves out models with no price: with sem_preco
// {"x"}, a cost prints as formato::dolares followed by "+".
std::string custo(const std::optional<double>& c, const std::vector<std::string>& sem_preco) {
  if (!c) return kTraco;
  return formato::dolares(*c) + (sem_preco.empty() ? "" : "+");
}

std::string titulo_periodo(Agrupamento a) {
  switch (a) {
    case Agrupamento::diario:
      return t("Dia", "Day");
    case Agrupamento::semanal:
      return t("Semana", "Week");
    case Agrupamento::mensal:
      return t("Mês", "Month");
    case Agrupamento::projeto:
      return t("Projeto", "Project");
    case Agrupamento::modelo:
      return t("Modelo", "Model");
  }
  return "";
}

// A row with a start day prints that day, or its month in monthly reports. Other rows print their
// key, and an empty key gets a placeholder: the folder one for project, the model one otherwise.
std::string periodo(const LinhaRelatorio& l, Agrupamento a, const Aparencia& ap) {
  if (l.inicio)
    return a == Agrupamento::mensal ? formato::mes(*l.inicio, ap.ordem_data)
                                    : formato::data(*l.inicio, ap.ordem_data);
  if (!l.chave.empty()) return l.chave;
  return a == Agrupamento::projeto ? t("(sem pasta)", "(no folder)") : t("(sem modelo)", "(no model)");
}

std::vector<std::string> numeros(const ContagemTokens& c) {
  return {formato::milhares(c.entrada), formato::milhares(c.saida), formato::milhares(c.cache_escrito),
          formato::milhares(c.cache_lido), formato::milhares(c.total())};
}

// Cells are built in Col order: first, fontes, modelos, the five token counts, then the cost. That
// makes nine cells, one per Col.
Linha montar(Tipo tipo, std::string primeira, const LinhaRelatorio& l, std::string modelos) {
  Linha r{tipo, {std::move(primeira), fontes(l.fontes), std::move(modelos)}};
  for (auto& n : numeros(l.tokens))
    r.celulas.push_back(std::move(n));
  r.celulas.push_back(custo(l.custo, l.sem_preco));
  return r;
}

// The first `largura` characters, the last one an ellipsis when cut.
std::string cortar(const std::string& texto, std::size_t largura) {
  // Width 0 means no cut. Counting is by characters, and the loop copies whole UTF-8 sequences by
  // stepping over continuation bytes (10xxxxxx). For example, "claude-sonnet" at width 6 becomes
  // "claud…".
  if (contar_caracteres(texto) <= largura || largura == 0) return texto;
  std::string r;
  std::size_t n = 0;
  // n counts the characters copied so far; n + 1 < largura keeps one place free for the ellipsis.
  for (std::size_t i = 0; i < texto.size() && n + 1 < largura; ++n) {
    std::size_t fim = i + 1;
    while (fim < texto.size() && (static_cast<unsigned char>(texto[fim]) & 0xC0) == 0x80)
      ++fim;
    r.append(texto, i, fim - i);
    i = fim;
  }
  return r + "\u2026";
}

// Pads by character count, not bytes, so accented headers line up. Text already at least as wide
// is returned unchanged.
std::string alinhar(const std::string& texto, std::size_t largura, bool direita) {
  const std::size_t n = contar_caracteres(texto);
  if (n >= largura) return texto;
  const std::string espacos(largura - n, ' ');
  return direita ? espacos + texto : texto + espacos;
}

// Keeps the rows, the visible columns and their widths. visiveis_ and larguras_ are parallel
// vectors that tirar and largura_de keep aligned by position. Callers build the table, remove
// columns, call caber, then texto.
class Tabela {
 public:
  // Each width starts as the widest cell in its column, header included. The models column is then
  // capped at kMaxModelos.
  explicit Tabela(std::vector<Linha> linhas) : linhas_(std::move(linhas)) {
    visiveis_ = {Col::periodo,       Col::fontes,     Col::modelos, Col::entrada, Col::saida,
                 Col::cache_escrito, Col::cache_lido, Col::total,   Col::custo};
    for (Col c : visiveis_)
      larguras_.push_back(largura_natural(c));
    if (auto* w = largura_de(Col::modelos)) *w = std::min(*w, kMaxModelos);
  }

  // Removing a column that is not visible does nothing. caber therefore still works after
  // tabela_relatorio has already dropped the models column.
  void tirar(Col c) {
    const auto it = std::find(visiveis_.begin(), visiveis_.end(), c);
    if (it == visiveis_.end()) return;
    larguras_.erase(larguras_.begin() + (it - visiveis_.begin()));
    visiveis_.erase(it);
  }

  // Narrows the table to `colunas` characters: the cache columns go first,
  // then the models are cut short, then the providers go, then the models.
  void caber(std::size_t colunas) {
    // colunas 0 means no limit, and a table that already fits is left alone.
    if (colunas == 0 || largura() <= colunas) return;
    tirar(Col::cache_escrito);
    tirar(Col::cache_lido);
    if (encolher_modelos(colunas)) return;
    tirar(Col::fontes);
    if (encolher_modelos(colunas)) return;
    tirar(Col::modelos);
  }

  // Every cell is cut and padded to its column width, and columns are separated by two spaces.
  // Emphasis is applied after trailing spaces are trimmed, so the reset code closes the visible
  // text.
  std::string texto(const Aparencia& a) const {
    std::string s;
    for (const Linha& l : linhas_) {
      if (l.tipo == Tipo::total) s += regua() + "\n";
      std::string linha;
      for (std::size_t i = 0; i < visiveis_.size(); ++i) {
        const Col c = visiveis_[i];
        const bool direita = c >= Col::entrada;
        std::string celula =
            alinhar(cortar(l.celulas[static_cast<std::size_t>(c)], larguras_[i]), larguras_[i], direita);
        // Dims only the dash on main rows. Detail rows are dimmed as a whole below, and the total
        // is bold.
        if (l.tipo == Tipo::linha && c == Col::custo && l.celulas[static_cast<std::size_t>(c)] == kTraco)
          celula = pintar(a, celula, "2");
        linha += (i == 0 ? "" : "  ") + celula;
      }
      while (!linha.empty() && linha.back() == ' ')
        linha.pop_back();
      if (l.tipo == Tipo::cabecalho || l.tipo == Tipo::total) linha = pintar(a, linha, "1");
      if (l.tipo == Tipo::detalhe) linha = pintar(a, linha, "2");
      s += linha + "\n";
      if (l.tipo == Tipo::cabecalho) s += regua() + "\n";
    }
    return s;
  }

 private:
  std::size_t largura_natural(Col c) const {
    std::size_t w = 0;
    for (const Linha& l : linhas_)
      w = std::max(w, contar_caracteres(l.celulas[static_cast<std::size_t>(c)]));
    return w;
  }
  // The models column as wide as the rest leaves room for, down to a
  // minimum; true when the table then fits.
  bool encolher_modelos(std::size_t colunas) {
    std::size_t* w = largura_de(Col::modelos);
    if (w == nullptr) return largura() <= colunas;
    const std::size_t resto = largura() - *w;
    const std::size_t livre = colunas > resto ? colunas - resto : 0;
    *w = std::min({largura_natural(Col::modelos), kMaxModelos, std::max(kMinModelos, livre)});
    return largura() <= colunas;
  }
  std::size_t* largura_de(Col c) {
    const auto it = std::find(visiveis_.begin(), visiveis_.end(), c);
    return it == visiveis_.end() ? nullptr : &larguras_[static_cast<std::size_t>(it - visiveis_.begin())];
  }
  std::size_t largura() const {
    // The sum of the widths plus two spaces between each pair of columns: widths 10, 8 and 6 give
    // 28.
    return std::accumulate(larguras_.begin(), larguras_.end(), std::size_t{0}) + 2 * (larguras_.size() - 1);
  }
  // One box-drawing character per character of table width, so the rule spans the printed table
  // exactly.
  std::string regua() const {
    std::string r;
    for (std::size_t i = 0; i < largura(); ++i)
      r += "\u2500";
    return r;
  }

  std::vector<Linha> linhas_;
  std::vector<Col> visiveis_;
  std::vector<std::size_t> larguras_;
};

// Yellow note listing models with no price, with empty names shown as a placeholder. The line
// explaining "+" is added only when parcial says some shown cost left those tokens out.
std::string nota_sem_preco(const std::vector<std::string>& sem_preco, bool parcial, const Aparencia& a) {
  if (sem_preco.empty()) return "";
  std::vector<std::string> nomes;
  for (const auto& m : sem_preco)
    nomes.push_back(m.empty() ? t("(sem modelo)", "(no model)") : m);
  std::string s = t("sem preço para: ", "no price for: ") + juntar(nomes) + "\n";
  if (parcial) {
    s += t("custos marcados com + não incluem os tokens desses modelos\n",
           "costs marked + leave out those models' tokens\n");
  }
  return pintar(a, s, "33");
}

}  // namespace

// An empty report gives one sentence instead of a table with only a header and a total. Rows go
// header, then each row followed by its detail rows, then the total; then the table is narrowed to
// the terminal width.
std::string tabela_relatorio(const Relatorio& r, const PedidoRelatorio& p, const Aparencia& a) {
  if (r.linhas.empty())
    return t("Nenhum token registrado nesse período.\n", "No tokens recorded in that period.\n");
  std::vector<Linha> linhas;
  linhas.push_back({Tipo::cabecalho,
                    {titulo_periodo(p.agrupamento), t("Provedores", "Providers"), t("Modelos", "Models"),
                     t("Entrada", "Input"), t("Saída", "Output"), t("Cache escrito", "Cache write"),
                     t("Cache lido", "Cache read"), "Total", t("Custo", "Cost")}});
  bool parcial = false;
  for (const LinhaRelatorio& l : r.linhas) {
    linhas.push_back(montar(Tipo::linha, periodo(l, p.agrupamento, a), l, juntar(l.modelos)));
    // A row with no cost at all shows the dash, not "+", so it does not call for the "+"
    // explanation.
    parcial = parcial || (l.custo && !l.sem_preco.empty());
    for (const LinhaRelatorio& d : l.detalhe) {
      linhas.push_back(
          montar(Tipo::detalhe, "", d, "  " + (d.chave.empty() ? t("(sem modelo)", "(no model)") : d.chave)));
    }
  }
  linhas.push_back(montar(Tipo::total, "Total", r.total, ""));
  parcial = parcial || (r.total.custo && !r.total.sem_preco.empty());

  Tabela tabela(std::move(linhas));
  // When grouped by model, the period column already names the model.
  if (p.agrupamento == Agrupamento::modelo) tabela.tirar(Col::modelos);
  tabela.caber(a.colunas);
  return tabela.texto(a) + nota_sem_preco(r.sem_preco, parcial, a);
}

// Prints one block per provider: a heading with name, window label, percent used and time to
// reset, then tokens and cost since the window began, the last-30-minute rates, and tokens per
// percent. Relative times come from agora; a missing rate shows the dash.
std::string texto_janela(const std::vector<JanelaTokens>& janelas, std::int64_t agora, const Aparencia& a) {
  if (janelas.empty()) {
    return t("Nenhum provedor com janela de 5 horas.\n", "No provider with a 5-hour window.\n");
  }
  std::string s;
  for (const JanelaTokens& j : janelas) {
    s += pintar(a, formato::nome(j.provedor), "1") + " \u00b7 " + formato::rotulo(j.janela) + " " +
         formato::pct(j.janela.usado_pct);
    if (j.janela.reinicia_em) s += " \u00b7 " + formato::reinicio(*j.janela.reinicia_em - agora);
    s += "\n";
    const std::string ha = formatar_duracao(agora - j.inicio);
    s += "  " + t("desde o início da janela (há " + ha + "): ", "since the window began (" + ha + " ago): ") +
         formato::milhares(j.tokens.total()) + " tokens \u00b7 " + custo(j.custo, j.sem_preco) + "\n";
    s += "  " + t("últimos 30 min: ", "last 30 min: ") +
         formato::milhares(std::llround(j.tokens_por_minuto)) + " tokens/min \u00b7 " +
         (j.dolares_por_hora ? formato::dolares(*j.dolares_por_hora) + "/h" : std::string(kTraco)) + "\n";
    s += "  " + t("1% da janela até agora: ", "1% of the window so far: ") +
         (j.tokens_por_pct ? formato::milhares(std::llround(*j.tokens_por_pct)) + " tokens"
                           : std::string(kTraco)) +
         "\n";
    // parcial is whether a cost exists: only then do unpriced models make it a "+" cost.
    s += nota_sem_preco(j.sem_preco, j.custo.has_value(), a);
  }
  return s;
}

}  // namespace zn::cli
