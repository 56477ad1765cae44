#include "progresso.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "zn/idioma.hpp"

namespace zn::cli {
namespace {

// One line on the terminal, rewritten in place at most ten times a second.
class LinhaDeProgresso {
 public:
  void operator()(const ProgressoIngestao& p) {
    const auto agora = std::chrono::steady_clock::now();
    const bool ultimo = p.arquivos_feitos == p.arquivos_total;
    if (!ultimo && mostrada_ && agora - ultima_ < std::chrono::milliseconds(100)) return;
    ultima_ = agora;
    mostrada_ = true;
    std::fprintf(stderr, "\r\033[K%s %llu/%llu, %.1f/%.1f MB", t("arquivos", "files").c_str(),
                 static_cast<unsigned long long>(p.arquivos_feitos),
                 static_cast<unsigned long long>(p.arquivos_total), static_cast<double>(p.bytes_feitos) / 1e6,
                 static_cast<double>(p.bytes_total) / 1e6);
    std::fflush(stderr);
  }
  // Clears the line so that the summary starts on a clean one.
  void apagar() const {
    if (mostrada_) std::fputs("\r\033[K", stderr);
  }

 private:
  std::chrono::steady_clock::time_point ultima_;
  bool mostrada_ = false;
};

}  // namespace

ExecucaoIngestao ingerir_com_progresso(const std::string& db) {
  LinhaDeProgresso linha;
  Progresso progresso;
  if (::isatty(STDERR_FILENO)) progresso = [&linha](const ProgressoIngestao& p) { linha(p); };
  ExecucaoIngestao e = ingerir_tokens(db, progresso);
  linha.apagar();
  return e;
}

}  // namespace zn::cli
