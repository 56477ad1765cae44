// The Codex token-event reader on any bytes cut at their last line feed, read
// whole and in two runs split at a line feed the input chooses, the context
// stored between the runs as the ingestion keeps it in the file's cursor. The
// two runs must give the rows and the line count of the whole read.
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "linhas_de_token.hpp"

namespace {

constexpr std::string_view kArquivo = "/s/rollout-fuzz.jsonl";

// The line number a row's key ends with.
std::uint64_t linha_da_chave(const std::string& chave) {
  ZN_EXIGIR(chave.size() > kArquivo.size() + 1 && chave.starts_with(kArquivo) &&
            chave[kArquivo.size()] == ':');
  std::uint64_t n = 0;
  const char* inicio = chave.data() + kArquivo.size() + 1;
  const char* fim = chave.data() + chave.size();
  const auto r = std::from_chars(inicio, fim, n);
  ZN_EXIGIR(r.ec == std::errc() && r.ptr == fim);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  using namespace zn;
  if (tamanho == 0) return 0;
  static tokens::Analisador analisador;
  const std::uint8_t corte = dados[0];
  const std::string_view texto =
      fuzz::linhas_inteiras(std::string_view(reinterpret_cast<const char*>(dados) + 1, tamanho - 1));

  tokens::ContextoCodex inteiro;
  std::vector<TokenLinha> todas;
  const std::uint64_t n = tokens::ler_codex_tokens(texto, kArquivo, 0, inteiro, analisador, todas);
  inteiro.linhas = n;

  tokens::cada_linha(texto, [&](std::string_view linha) {
    fuzz::filtro_sem_falsos_negativos<3>(linha, {"token_count", "turn_context", "session_meta"}, analisador);
  });
  // The first run reads `alvo` lines, the second the rest.
  const std::uint64_t alvo = corte % (n + 1);
  std::size_t fim_primeira = 0;
  for (std::uint64_t i = 0; i < alvo; ++i)
    fim_primeira = texto.find('\n', fim_primeira) + 1;

  tokens::ContextoCodex contexto;
  std::vector<TokenLinha> em_duas;
  const std::uint64_t n1 =
      tokens::ler_codex_tokens(texto.substr(0, fim_primeira), kArquivo, 0, contexto, analisador, em_duas);
  ZN_EXIGIR(n1 == alvo);
  contexto.linhas = n1;
  const auto guardado = tokens::contexto_json(contexto);
  ZN_EXIGIR(guardado.ok());
  auto lido = tokens::contexto_de_json(guardado.valor());
  ZN_EXIGIR(lido.has_value() && *lido == contexto);
  const std::uint64_t n2 =
      tokens::ler_codex_tokens(texto.substr(fim_primeira), kArquivo, n1, *lido, analisador, em_duas);
  lido->linhas = n1 + n2;
  ZN_EXIGIR(n1 + n2 == n);
  ZN_EXIGIR(em_duas == todas);
  ZN_EXIGIR(*lido == inteiro);

  std::uint64_t anterior = 0;
  for (std::size_t i = 0; i < todas.size(); ++i) {
    const auto& t = todas[i];
    ZN_EXIGIR(t.fonte == "codex" && t.provedor == "codex");
    fuzz::verificar_textos(t);
    const std::uint64_t linha = linha_da_chave(t.chave);
    ZN_EXIGIR(linha < n && (i == 0 || linha > anterior));
    anterior = linha;
  }
  if (inteiro.ultimo_total) ZN_EXIGIR(utf8_valido(*inteiro.ultimo_total));
  return 0;
}
