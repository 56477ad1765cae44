// A deterministic generator of Claude and Codex log trees that look like a
// heavy user's: many projects and sessions, mostly lines of 0.5–5 KB, some
// tool results of 20–200 KB and a few lines over 1 MB, the same message id
// on consecutive lines, forked sessions that replay earlier messages,
// repeated token totals and events without usage, malformed, unfinished and
// blank lines, CRLF files and non-ASCII text. Or, when asked, dense trees:
// sessions made only of token lines.
#pragma once

#include <cstdint>
#include <filesystem>

namespace zn::bench {

struct ParametrosCorpus {
  std::uint64_t bytes = std::uint64_t{1} << 30;  // stop once this much is written...
  std::uint64_t arquivos = 0;                    // ...or, when not 0, after this many files
  std::uint64_t menor_arquivo = 4 << 10;         // session sizes are log-uniform in this range
  std::uint64_t maior_arquivo = 24 << 20;
  double fracao_codex = 0.3;  // share of the sessions that are Codex rollouts
  std::uint64_t semente = 1;
  // Nothing but token lines of a few hundred bytes, each one a row: the
  // most rows a megabyte of log can hold.
  bool denso = false;
};

struct Corpus {
  std::uint64_t arquivos = 0;
  std::uint64_t bytes = 0;
};

// Writes `raiz`/claude (a projects folder) and `raiz`/codex (a sessions
// folder). The same parameters always give the same bytes.
Corpus gerar_corpus(const std::filesystem::path& raiz, const ParametrosCorpus& p);

}  // namespace zn::bench
