#include <cstdio>
#include <string>

#include "cli.hpp"
#include "progresso.hpp"
#include "zn/idioma.hpp"
#include "zn/texto.hpp"
#include "zn/usage/medidor.hpp"

namespace zn::cli {

// Exit status 0 whenever the run took place, even with per-file errors; 1
// only when the database could not be opened.
int ingest(const Opcoes& o) {
  const std::string db = banco_em_uso(o);
  definir_idioma(idioma_do_helper(db));
  const ExecucaoIngestao e = ingerir_com_progresso(db);
  const ResumoIngestao& r = e.resumo;
  std::printf("%s: %u, %s: %u\n", t("linhas novas", "new rows").c_str(), r.novos,
              t("arquivos", "files").c_str(), r.arquivos);
  std::fflush(stdout);
  for (const std::string& erro : r.erros)
    std::fprintf(stderr, "zn-usage: %s\n", erro.c_str());
  return e.banco_aberto ? kSaidaOk : kSaidaNadaLido;
}

}  // namespace zn::cli
