// The Claude token-line reader on any bytes cut at their last line feed: each
// row comes from one line, so reading the text whole and line by line gives the
// same rows; the byte filter in front of the parser loses no usable line.
#include <cstdint>
#include <string>
#include <vector>

#include "linhas_de_token.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  using namespace zn;
  static tokens::Analisador analisador;
  const std::string_view texto =
      fuzz::linhas_inteiras(std::string_view(reinterpret_cast<const char*>(dados), tamanho));

  std::vector<TokenLinha> todas;
  tokens::ler_claude(texto, analisador, todas);

  std::vector<TokenLinha> uma_a_uma;
  std::string sozinha;
  const std::uint64_t linhas = tokens::cada_linha(texto, [&](std::string_view linha) {
    sozinha.assign(linha);
    sozinha += '\n';
    const std::size_t antes = uma_a_uma.size();
    tokens::ler_claude(sozinha, analisador, uma_a_uma);
    ZN_EXIGIR(uma_a_uma.size() - antes <= 1);
    fuzz::filtro_sem_falsos_negativos<1>(linha, {"usage"}, analisador);
  });
  ZN_EXIGIR(uma_a_uma == todas);
  ZN_EXIGIR(todas.size() <= linhas);

  for (const auto& t : todas) {
    ZN_EXIGIR(t.chave.starts_with("claude:") && t.fonte == "claude" && t.provedor == "claude");
    fuzz::verificar_textos(t);
  }
  // The time rule on the first line as a bare text, so the sanitizers see its
  // date arithmetic without JSON around it.
  static_cast<void>(tokens::timestamp_ms(texto.substr(0, texto.find('\n'))));
  return 0;
}
