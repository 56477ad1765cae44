// Claude's "/usage" screen: blocks that open with a header line and carry a
// percentage and a reset line within the few lines below it.
#include <string>

#include "../caixa/caixa.hpp"
#include "../regex/padrao.hpp"
#include "../telas/linhas.hpp"
#include "zn/texto.hpp"
#include "zn/usage/telas.hpp"

namespace zn {
namespace {

// How far below its header a block's figures may be.
constexpr std::size_t kLinhasDoBloco = 5;
constexpr std::uint32_t kCincoHoras = 300;
constexpr std::uint32_t kSemana = 10080;

const Padrao& padrao_percentual() {
  static const Padrao p(R"((\d+(?:\.\d+)?)% used)");
  return p;
}

const Padrao& padrao_semana_do_modelo() {
  static const Padrao p(R"(^Current week \(([^)]+)\)$)");
  return p;
}

const Padrao& padrao_versao() {
  static const Padrao p(R"(Claude Code v?([\d.]+))");
  return p;
}

// The window a header line opens, without its figures; none for any other
// line. `linha` is already trimmed.
std::optional<Janela> cabecalho(std::string_view linha) {
  if (linha == "Current session") return Janela{"5h", "Sessão (5 h)", 0, std::nullopt, kCincoHoras};
  if (linha == "Current week (all models)") return Janela{"semanal", "7 dias", 0, std::nullopt, kSemana};
  const auto achado = padrao_semana_do_modelo().procurar(linha);
  if (!achado) return std::nullopt;
  const std::string_view modelo = *achado->grupo(1);
  return Janela{"semanal:" + minusculas(modelo), std::string(modelo) + " (7 dias)", 0, std::nullopt, kSemana};
}

std::optional<double> percentual(std::string_view linha) {
  const auto achado = padrao_percentual().procurar(linha);
  if (!achado) return std::nullopt;
  return numero_ascii<double>(*achado->grupo(1));
}

// Fills in the window opened at `linhas[h]` from the lines below it. Only
// the first percentage counts, and the first "Resets" line ends the block
// even before any percentage; so does the next header, since a window with
// nothing to reset (an idle session) has no "Resets" line of its own and
// would otherwise take the next block's.
std::optional<Janela> bloco(Janela janela, const std::vector<std::string_view>& linhas, std::size_t h,
                            std::int64_t agora, std::string_view zona) {
  std::optional<double> usado;
  for (std::size_t i = h + 1; i <= h + kLinhasDoBloco && i < linhas.size(); ++i) {
    if (cabecalho(aparar(linhas[i]))) break;
    if (!usado) usado = percentual(linhas[i]);
    if (aparar(linhas[i]).starts_with("Resets")) {
      janela.reinicia_em = reinicio_claude(linhas[i], agora, zona);
      break;
    }
  }
  if (!usado) return std::nullopt;
  janela.usado_pct = *usado;
  return janela;
}

}  // namespace

ResultadoTela parse_claude(std::string_view texto, std::int64_t agora, std::string_view zona) {
  if (texto.find("/login") != std::string_view::npos || texto.find("Not logged in") != std::string_view::npos)
    return EstadoLeitura::naoLogado();

  const auto linhas = linhas_da_tela(texto);
  std::vector<Janela> janelas;
  for (std::size_t h = 0; h < linhas.size(); ++h) {
    auto aberta = cabecalho(aparar(linhas[h]));
    if (!aberta) continue;
    if (auto janela = bloco(std::move(*aberta), linhas, h, agora, zona))
      janelas.push_back(std::move(*janela));
  }

  // A screen still loading may show figures of an earlier reading. Any
  // window read makes a reading: an account without a session window draws
  // only its weekly blocks.
  const bool carregando =
      texto.find("Refreshing") != std::string_view::npos || texto.find("Loading") != std::string_view::npos;
  if (!carregando && !janelas.empty()) return janelas;

  std::optional<std::string> versao;
  if (const auto achado = padrao_versao().procurar(texto)) versao = std::string(*achado->grupo(1));
  return EstadoLeitura::telaDesconhecida(std::move(versao));
}

}  // namespace zn
