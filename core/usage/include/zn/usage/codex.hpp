// Codex rate limits, read from the tail of the newest session log.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "zn/usage/tipos.hpp"

namespace zn {

struct LeituraCodex {
  Leitura leitura;                   // codex, ok, not stale, 0 to 2 windows
  std::optional<std::string> plano;  // trimmed; none when absent or empty

  bool operator==(const LeituraCodex&) const = default;
};

// Never fails: any problem gives a reading without windows. Blocking file
// I/O on the caller's thread; reads at most the last 256 KiB of one file.
LeituraCodex ler_codex_com_plano(const std::filesystem::path& sessoes, std::int64_t agora);

// The newest "rollout-*.jsonl" below `pasta` by whole-second modification
// time; on equal seconds the one met first stays. Updates `melhor` in place.
void visitar(const std::filesystem::path& pasta,
             std::optional<std::pair<std::filesystem::path, std::int64_t>>& melhor);

// One log line (without its line feed) to the reading it carries; none when
// the line is unusable or has no rate limits. Exposed for tests and fuzzing.
std::optional<LeituraCodex> ler_linha_codex(std::string_view linha, std::int64_t agora);

}  // namespace zn
