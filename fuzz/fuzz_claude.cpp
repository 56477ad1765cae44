// parse_claude on any bytes: once at a fixed time with the meter's UTC
// fallback, as the probe's screens arrive, and once with the clock and the
// fallback zone taken from the input, to reach the date arithmetic's edges.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "janelas.hpp"

namespace {

constexpr std::int64_t kAgora = 1'734'688'800;  // 2024-12-20 10:00 UTC

constexpr const char* kZonas[] = {
    "UTC", "Europe/Lisbon", "America/New_York", "Australia/Lord_Howe", "Pacific/Chatham", "Nenhuma/Zona", ""};

void verificar(std::string_view texto, std::int64_t agora, const char* zona) {
  const zn::ResultadoTela r = zn::parse_claude(texto, agora, zona);
  const bool sem_login =
      texto.find("/login") != std::string_view::npos || texto.find("Not logged in") != std::string_view::npos;
  if (const auto* estado = std::get_if<zn::EstadoLeitura>(&r)) {
    using Caso = zn::EstadoLeitura::Caso;
    ZN_EXIGIR(estado->caso == (sem_login ? Caso::naoLogado : Caso::telaDesconhecida));
    if (estado->versao) {
      ZN_EXIGIR(!estado->versao->empty() && zn::utf8_valido(*estado->versao));
      ZN_EXIGIR(texto.find("Claude Code") != std::string_view::npos);
    }
    return;
  }
  ZN_EXIGIR(!sem_login);
  const auto& janelas = std::get<std::vector<zn::Janela>>(r);
  ZN_EXIGIR(!janelas.empty());
  for (const zn::Janela& j : janelas) {
    zn::fuzz::janela_valida(j);
    if (j.id == "5h") {
      ZN_EXIGIR(j.duracao_min == 300);
    } else {
      ZN_EXIGIR(j.id == "semanal" || zn::fuzz::comeca_com(j.id, "semanal:"));
      ZN_EXIGIR(j.duracao_min == 10080);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  verificar(std::string_view(reinterpret_cast<const char*>(dados), tamanho), kAgora, "UTC");

  FuzzedDataProvider fdp(dados, tamanho);
  const auto agora = fdp.ConsumeIntegral<std::int64_t>();
  const char* zona = fdp.PickValueInArray(kZonas);
  const std::string resto = fdp.ConsumeRemainingBytesAsString();
  verificar(resto, agora, zona);
  // The reset line on its own, as the parser hands each "Resets" line over.
  if (const auto instante = zn::reinicio_claude(resto, agora, zona)) {
    ZN_EXIGIR(resto.find("Resets ") != std::string::npos);
  }
  return 0;
}
