// Scrollback and Utf8Chunker fed the same chunks, as a terminal session's
// reader does, checked against a plain model that keeps the whole stream:
// the retained bytes are the stream's last `capacity` bytes, a snapshot is
// those bytes cut at a line and led by the newest size mark that scrolled
// out, and the chunker's text is the stream decoded at once.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "exigir.hpp"
#include "zn/pty/scrollback.hpp"
#include "zn/pty/utf8.hpp"
#include "zn/texto.hpp"

namespace {

constexpr std::string_view kPrefixo = "\x1b]7717;";

struct Marca {
  std::uint64_t offset;
  std::string sequencia;
};

// Size marks whole within one chunk, with their offsets in the stream.
void achar_marcas(std::string_view chunk, std::uint64_t base, std::vector<Marca>& marcas) {
  std::size_t pos = 0;
  while (chunk.size() >= pos + kPrefixo.size()) {
    const std::size_t inicio = chunk.find(kPrefixo, pos);
    if (inicio == std::string_view::npos) return;
    const std::size_t bel = chunk.find('\a', inicio + kPrefixo.size());
    if (bel == std::string_view::npos) return;
    marcas.push_back({base + inicio, std::string(chunk.substr(inicio, bel + 1 - inicio))});
    pos = bel + 1;
  }
}

std::string snapshot_esperado(const std::string& fluxo, const std::vector<Marca>& marcas,
                              std::size_t capacidade) {
  const std::uint64_t cortados = fluxo.size() > capacidade ? fluxo.size() - capacidade : 0;
  std::string copia = fluxo.substr(cortados);
  if (cortados == 0) return copia;
  const std::size_t lf = copia.find('\n');
  if (lf != std::string::npos && lf + 1 < copia.size()) copia.erase(0, lf + 1);
  const Marca* saiu = nullptr;
  for (const Marca& m : marcas)
    if (m.offset < cortados) saiu = &m;
  return saiu ? saiu->sequencia + copia : copia;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  if (tamanho < 2) return 0;
  const std::size_t capacidade = dados[0] % 257;  // 0 included
  std::uint32_t gerador = 2'166'136'261u ^ dados[1];
  const std::string_view resto(reinterpret_cast<const char*>(dados) + 2, tamanho - 2);

  zn::Scrollback scrollback(capacidade);
  zn::Utf8Chunker chunker;
  std::string fluxo, texto;
  std::vector<Marca> marcas;
  for (std::size_t pos = 0; pos < resto.size();) {
    gerador = gerador * 1'664'525u + 1'013'904'223u;
    const std::size_t n = std::min<std::size_t>(resto.size() - pos, 1 + (gerador >> 24) % 40);
    const std::string_view chunk = resto.substr(pos, n);
    pos += n;

    achar_marcas(chunk, fluxo.size(), marcas);
    fluxo.append(chunk);
    scrollback.push(chunk);
    ZN_EXIGIR(scrollback.dropped() == (fluxo.size() > capacidade ? fluxo.size() - capacidade : 0));
    ZN_EXIGIR(scrollback.snapshot() == snapshot_esperado(fluxo, marcas, capacidade));

    const std::string parte = chunker.push(chunk);
    ZN_EXIGIR(zn::utf8_valido(parte));
    texto += parte;
    // Only an unfinished character (one U+FFFD once decoded) may be held back.
    const std::string decodificado = zn::utf8_lossy(fluxo);
    ZN_EXIGIR(decodificado.compare(0, texto.size(), texto) == 0);
    ZN_EXIGIR(decodificado.size() - texto.size() <= 3);
  }
  // Any ASCII byte completes or condemns what was held back.
  texto += chunker.push("\n");
  ZN_EXIGIR(texto == zn::utf8_lossy(fluxo + "\n"));
  return 0;
}
