// The Codex rate-limit reader: ler_linha_codex on any bytes, and the same
// bytes as the only session log, read back by the tail reader.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "exigir.hpp"
#include "zn/texto.hpp"
#include "zn/usage/codex.hpp"
#include "zn/usage/medidor.hpp"

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kAgora = 1'765'000'000;

void verificar(const zn::LeituraCodex& l, std::int64_t agora) {
  ZN_EXIGIR(l.leitura.provedor == zn::Provedor::codex);
  ZN_EXIGIR(l.leitura.estado == zn::EstadoLeitura::ok());
  ZN_EXIGIR(!l.leitura.desatualizada && l.leitura.lido_em == agora);
  const auto& js = l.leitura.janelas;
  ZN_EXIGIR(js.size() <= 2);
  for (std::size_t i = 0; i < js.size(); ++i) {
    ZN_EXIGIR(js[i].id == "5h" || js[i].id == "semanal");
    ZN_EXIGIR(js[i].reinicia_em.has_value());
    // primary comes before secondary
    if (i == 1) ZN_EXIGIR(js[0].id == "5h" && js[1].id == "semanal");
  }
  if (l.plano) {
    ZN_EXIGIR(!l.plano->empty() && zn::utf8_valido(*l.plano));
    ZN_EXIGIR(zn::aparar(*l.plano).size() == l.plano->size());
  }
}

// A memory-backed folder where there is one: rewriting a file on a disk file
// system costs more than everything else an input does.
fs::path pasta_rapida() {
  std::error_code ec;
  return fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
}

// One session folder per process, holding one log that each input replaces.
struct Sessoes {
  fs::path raiz = pasta_rapida() / ("zn_fuzz_codex_" + std::to_string(::getpid()));
  fs::path log = raiz / "2025/12/06/rollout-2025-12-06T10-00-00-fuzz.jsonl";
  Sessoes() { fs::create_directories(log.parent_path()); }
  ~Sessoes() {
    std::error_code ec;
    fs::remove_all(raiz, ec);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  const std::string_view linha(reinterpret_cast<const char*>(dados), tamanho);
  const auto lida = zn::ler_linha_codex(linha, kAgora);
  if (lida) verificar(*lida, kAgora);

  static Sessoes sessoes;
  {
    std::ofstream f(sessoes.log, std::ios::binary | std::ios::trunc);
    f.write(linha.data(), static_cast<std::streamsize>(linha.size()));
  }
  // The log was just written, so it is never too old for "now".
  const std::int64_t agora = zn::agora_do_sistema();
  const zn::LeituraCodex da_cauda = zn::ler_codex_com_plano(sessoes.raiz, agora);
  verificar(da_cauda, agora);
  // A log of one valid line says what that line says, or nothing.
  if (linha.find('\n') == std::string_view::npos && zn::utf8_valido(linha)) {
    const bool marcada = linha.find("\"rate_limits\"") != std::string_view::npos;
    const auto direta = marcada ? zn::ler_linha_codex(linha, agora) : std::nullopt;
    ZN_EXIGIR(da_cauda.leitura.janelas == (direta ? direta->leitura.janelas : std::vector<zn::Janela>{}));
    ZN_EXIGIR(da_cauda.plano == (direta ? direta->plano : std::nullopt));
  }
  return 0;
}
