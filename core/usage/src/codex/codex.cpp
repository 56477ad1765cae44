// Placeholder until the Codex reader lands.
#include "zn/usage/codex.hpp"

namespace zn {

// Returns a reading with no windows, state ok and not stale, stamped with `agora` and with no
// plan. The sessions path is not read.
LeituraCodex ler_codex_com_plano(const std::filesystem::path&, std::int64_t agora) {
  return {Leitura{Provedor::codex, {}, agora, EstadoLeitura::ok(), false}, std::nullopt};
}
// Leaves `melhor` as it was given.
void visitar(const std::filesystem::path&, std::optional<std::pair<std::filesystem::path, std::int64_t>>&) {}
// No line yields a reading.
std::optional<LeituraCodex> ler_linha_codex(std::string_view, std::int64_t) {
  return std::nullopt;
}

}  // namespace zn
