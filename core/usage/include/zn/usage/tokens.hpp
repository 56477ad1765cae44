// Token ingestion from the assistants' local logs into uso_token.
#pragma once

#include <filesystem>
#include <string>

#include "zn/usage/tipos.hpp"

namespace zn {

class Store;

struct Raizes {
  std::filesystem::path claude;    // ~/.claude/projects
  std::filesystem::path codex;     // ~/.codex/sessions
  std::filesystem::path opencode;  // ~/.local/share/opencode/opencode.db

  static Raizes padrao();
  bool operator==(const Raizes&) const = default;
};

// One incremental run over the roots into `banco`. Never fails as a whole:
// each failed source is one line of `erros`.
ResumoIngestao ingerir(Store& banco, const Raizes& raizes);

// Opens its own store on `db` ("~" allowed) and ingests the default roots.
ResumoIngestao ingerir_tokens(const std::string& db);

}  // namespace zn
