#include <cstdio>

#include "cli.hpp"
#include "zn/ajustes/caminhos.hpp"
#include "zn/idioma.hpp"
#include "zn/texto.hpp"
#include "zn/usage/medidor.hpp"
#include "zn/usage/tokens.hpp"

namespace zn::cli {

int ingest(const Opcoes& o) {
  const std::string db = o.db ? *o.db : caminho_texto(ajustes::bancoEm(ajustes::pastaDados()));
  definir_idioma(idioma_do_helper(db));
  const ResumoIngestao r = ingerir_tokens(db);
  std::printf("%s: %u, %s: %u\n", t("linhas novas", "new rows").c_str(), r.novos,
              t("arquivos", "files").c_str(), r.arquivos);
  for (const std::string& erro : r.erros)
    std::fprintf(stderr, "zn-usage: %s\n", erro.c_str());
  return 0;
}

}  // namespace zn::cli
