// The screen emulator fed arbitrary bytes: the text it gives back is always
// UTF-8 with at most one line per row, and a stream cut into pieces, inside
// escape sequences and characters included, draws the same screen as the
// stream written at once.
#include <algorithm>
#include <cstdint>
#include <string>

#include "exigir.hpp"
#include "zn/pty/tela.hpp"
#include "zn/texto.hpp"

namespace {

void texto_valido(const std::string& texto, int linhas) {
  ZN_EXIGIR(zn::utf8_valido(texto));
  ZN_EXIGIR(std::count(texto.begin(), texto.end(), '\n') < linhas);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  const std::string_view bytes(reinterpret_cast<const char*>(dados), tamanho);

  // The screen holds back an unfinished character at the end, with what
  // came before it, until the next write shows how it goes on. Two CANs end
  // the stream: the first closes a string left open (whose bytes are
  // dropped), the second settles the character; neither draws anything.
  constexpr std::string_view kFim = "\x18\x18";

  zn::Tela inteira;
  inteira.alimentar(bytes);
  texto_valido(inteira.texto_atual(), zn::Tela::kLinhas);
  inteira.alimentar(kFim);
  const std::string texto = inteira.texto_atual();
  texto_valido(texto, zn::Tela::kLinhas);

  // Piece lengths of 1 to 17 bytes from a small generator seeded by the
  // input's length, so one input always gives the same cuts. A cut never
  // falls right before the lead byte of a multi-byte character: libvterm
  // 0.1.4 drops a combining mark that comes in a later write while its base
  // character sits in the last column (a known limit, left as it is).
  zn::Tela picada;
  std::uint32_t gerador = 2'166'136'261u ^ static_cast<std::uint32_t>(tamanho);
  for (std::size_t pos = 0; pos < tamanho;) {
    gerador = gerador * 1'664'525u + 1'013'904'223u;
    std::size_t n = std::min<std::size_t>(tamanho - pos, 1 + (gerador >> 24) % 17);
    while (pos + n < tamanho && dados[pos + n] >= 0xC2 && dados[pos + n] <= 0xF4)
      ++n;
    picada.alimentar(bytes.substr(pos, n));
    pos += n;
  }
  picada.alimentar(kFim);
  ZN_EXIGIR(picada.texto_atual() == texto);
  ZN_EXIGIR(picada.respostas() == inteira.respostas());

  // A small screen sized by the first two bytes scrolls and wraps far more.
  if (tamanho >= 2) {
    const int linhas = 1 + dados[0] % 12;
    zn::Tela pequena(linhas, 1 + dados[1] % 20);
    pequena.alimentar(bytes);
    texto_valido(pequena.texto_atual(), linhas);
  }
  return 0;
}
