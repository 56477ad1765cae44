// parse_antigravity on any bytes, at a fixed time and at a time taken from
// the input (the refresh delays are added to it), and titulo_case on the
// first line.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "janelas.hpp"

namespace {

constexpr std::int64_t kAgora = 1'765'000'000;

void verificar(std::string_view texto, std::int64_t agora) {
  const zn::ResultadoTela r = zn::parse_antigravity(texto, agora);
  if (const auto* estado = std::get_if<zn::EstadoLeitura>(&r)) {
    ZN_EXIGIR(*estado == zn::EstadoLeitura::telaDesconhecida());
    return;
  }
  const auto& janelas = std::get<std::vector<zn::Janela>>(r);
  ZN_EXIGIR(!janelas.empty());
  ZN_EXIGIR(texto.find("Models within this group") != std::string_view::npos);
  for (const zn::Janela& j : janelas) {
    zn::fuzz::janela_valida(j);
    ZN_EXIGIR(zn::fuzz::comeca_com(j.id, "semanal:") && j.id.size() > 8);
    ZN_EXIGIR(j.duracao_min == 10080);
    // Delays are whole numbers of days, hours and minutes, never negative.
    if (j.reinicia_em) ZN_EXIGIR(*j.reinicia_em >= agora);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  const std::string_view texto(reinterpret_cast<const char*>(dados), tamanho);
  verificar(texto, kAgora);

  FuzzedDataProvider fdp(dados, tamanho);
  const auto agora = fdp.ConsumeIntegral<std::int64_t>();
  verificar(fdp.ConsumeRemainingBytesAsString(), agora);

  const std::string titulo = zn::titulo_case(texto.substr(0, texto.find('\n')));
  ZN_EXIGIR(zn::utf8_valido(titulo));
  return 0;
}
