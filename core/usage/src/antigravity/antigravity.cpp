// Antigravity's quota screen: model groups, each a title in capitals over a
// "Models within this group" line, then model lines with a bar and the share
// still available, and a line saying when the quota refreshes.
#include <string>

#include "../caixa/caixa.hpp"
#include "../regex/padrao.hpp"
#include "../telas/linhas.hpp"
#include "zn/texto.hpp"
#include "zn/usage/telas.hpp"

namespace zn {
namespace {

constexpr std::uint32_t kSemana = 10080;
constexpr std::string_view kMarcaDoGrupo = "Models within this group";

const Padrao& padrao_titulo() {
  static const Padrao p(R"(^[A-Z][A-Z &]*$)");
  return p;
}

const Padrao& padrao_disponivel() {
  static const Padrao p(R"(\]\s*(\d+(?:\.\d+)?)%)");
  return p;
}

const Padrao& padrao_renovacao() {
  static const Padrao p(R"(Refreshes in (?:(\d+)d\s*)?(?:(\d+)h\s*)?(?:(\d+)m)?)");
  return p;
}

bool contem(std::string_view linha, std::string_view trecho) {
  return linha.find(trecho) != std::string_view::npos;
}

// A group starts at line i: a title in capitals right over the marker line.
bool inicia_grupo(const std::vector<std::string_view>& linhas, std::size_t i) {
  return i + 1 < linhas.size() && padrao_titulo().casa(aparar(linhas[i])) &&
         contem(linhas[i + 1], kMarcaDoGrupo);
}

// The title's words; the title pattern admits no white space but ASCII
// spaces, and runs of them separate one word.
std::vector<std::string_view> palavras(std::string_view titulo) {
  std::vector<std::string_view> saida;
  while (!titulo.empty()) {
    const auto fim = titulo.find(' ');
    if (fim != 0) saida.push_back(titulo.substr(0, fim));
    if (fim == std::string_view::npos) break;
    titulo.remove_prefix(fim + 1);
  }
  return saida;
}

Janela janela_do_grupo(std::string_view titulo) {
  if (titulo == "CLAUDE AND GPT MODELS")
    return {"semanal:claude-gpt", "Claude e GPT (7 dias)", 0, {}, kSemana};
  if (titulo == "GEMINI MODELS") return {"semanal:gemini", "Gemini (7 dias)", 0, {}, kSemana};
  std::string slug, bonito;
  for (const std::string_view palavra : palavras(titulo)) {
    if (!slug.empty()) {
      slug += '-';
      bonito += ' ';
    }
    slug += minusculas(palavra);
    bonito += titulo_case(palavra);
  }
  return {"semanal:" + slug, bonito + " (7 dias)", 0, {}, kSemana};
}

// `agora` plus the delay of a "Refreshes in" line. A figure too large to
// read counts as 0; a delay that reads but overflows the clock gives none.
std::optional<std::int64_t> renovacao(const Achado& achado, std::int64_t agora) {
  constexpr std::int64_t kSegundos[] = {86'400, 3'600, 60};
  std::int64_t instante = agora;
  for (std::size_t g = 1; g <= 3; ++g) {
    const auto texto = achado.grupo(g);
    const std::int64_t n = texto ? numero_ascii<std::int64_t>(*texto).value_or(0) : 0;
    std::int64_t segundos = 0;
    if (__builtin_mul_overflow(n, kSegundos[g - 1], &segundos) ||
        __builtin_add_overflow(instante, segundos, &instante))
      return std::nullopt;
  }
  return instante;
}

// The window of the group whose title is at line i, or none when the group
// is disabled or shows no available percentage.
std::optional<Janela> grupo(const std::vector<std::string_view>& linhas, std::size_t i, std::int64_t agora) {
  std::optional<double> disponivel;
  std::optional<std::int64_t> reinicio;
  for (std::size_t k = i + 2; k < linhas.size() && !inicia_grupo(linhas, k); ++k) {
    const std::string_view linha = linhas[k];
    if (contem(linha, "Disabled")) return std::nullopt;
    if (!disponivel) {
      if (const auto achado = padrao_disponivel().procurar(linha))
        disponivel = numero_ascii<double>(*achado->grupo(1));
    }
    // The last status line of the group is the one that holds.
    if (contem(linha, "Quota available")) {
      reinicio.reset();
    } else if (const auto achado = padrao_renovacao().procurar(linha)) {
      reinicio = renovacao(*achado, agora);
    }
  }
  if (!disponivel) return std::nullopt;
  Janela janela = janela_do_grupo(aparar(linhas[i]));
  janela.usado_pct = 100.0 - *disponivel;
  janela.reinicia_em = reinicio;
  return janela;
}

}  // namespace

ResultadoTela parse_antigravity(std::string_view texto, std::int64_t agora) {
  const auto linhas = linhas_da_tela(texto);
  std::vector<Janela> janelas;
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    if (!inicia_grupo(linhas, i)) continue;
    if (auto janela = grupo(linhas, i, agora)) janelas.push_back(std::move(*janela));
  }
  if (janelas.empty()) return EstadoLeitura::telaDesconhecida();
  return janelas;
}

}  // namespace zn
