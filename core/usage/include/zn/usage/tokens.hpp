// Token ingestion from the assistants' local logs into uso_token.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "zn/usage/tipos.hpp"

namespace zn {

class Store;

struct Raizes {
  std::vector<std::filesystem::path> claude;  // projects folders, listed in this order
  std::filesystem::path codex;                // sessions folder
  std::filesystem::path opencode;             // database file

  // Where the tools themselves keep them: "projects" under each folder of
  // CLAUDE_CONFIG_DIR (several separated by commas), else under both
  // ~/.claude and ~/.config/claude; "sessions" under CODEX_HOME, else under
  // ~/.codex; "opencode/opencode.db" under XDG_DATA_HOME (when absolute),
  // else under ~/.local/share. Empty variables count as unset.
  static Raizes padrao();
  bool operator==(const Raizes&) const = default;
};

// How far a run has gone. The log files are all known before the first one is
// read, so both totals are fixed for the run; `bytes_total` counts only what
// changed files have to read. The OpenCode database is not part of it.
struct ProgressoIngestao {
  std::uint64_t arquivos_feitos = 0;
  std::uint64_t arquivos_total = 0;
  std::uint64_t bytes_feitos = 0;
  std::uint64_t bytes_total = 0;

  bool operator==(const ProgressoIngestao&) const = default;
};

// Called on the ingesting thread after each log file, committed or not.
using Progresso = std::function<void(const ProgressoIngestao&)>;

// One incremental run over the roots into `banco`. Never fails as a whole:
// each failed source is one line of `erros`. Blocks the caller for the whole
// run; while it runs, a second thread may read and parse ahead of the rows
// being stored, a few parts of rows at most, but every file's rows and cursor
// are committed together in one transaction, in listing order, on the
// calling thread. Memory does not grow with the number of rows a file holds.
ResumoIngestao ingerir(Store& banco, const Raizes& raizes);
ResumoIngestao ingerir(Store& banco, const Raizes& raizes, const Progresso& progresso);

// Opens its own store on `db` ("~" allowed) and ingests the default roots.
// When the store cannot be opened the summary holds one line, in the current
// language, that says why.
ResumoIngestao ingerir_tokens(const std::string& db);

// The same with progress reports, telling also whether the store opened.
struct ExecucaoIngestao {
  ResumoIngestao resumo;
  bool banco_aberto = false;
};
ExecucaoIngestao ingerir_tokens(const std::string& db, const Progresso& progresso);

}  // namespace zn
