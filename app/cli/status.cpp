#include <unistd.h>

#include <cstdio>
#include <system_error>

#include "cli.hpp"
#include "zn/ajustes/caminhos.hpp"
#include "zn/ajustes/preferencias.hpp"
#include "zn/formato.hpp"
#include "zn/texto.hpp"
#include "zn/usage/alertas.hpp"
#include "zn/usage/medidor.hpp"

namespace zn::cli {
namespace {

// The alert thresholds the desktop shell saved (its defaults when it never
// ran); the interval and the providers come from the command line.
Prefs prefs_de(const Opcoes& o) {
  Prefs p = ajustes::montarPrefs(ajustes::preferenciasSalvas(ajustes::pastaConfig()));
  p.intervalo_min = o.intervalo_min;
  p.provedores = o.provedores;
  return p;
}

void escrever(const std::string& texto) {
  std::fwrite(texto.data(), 1, texto.size(), stdout);
}

}  // namespace

std::shared_ptr<Medidor> abrir_medidor(const Opcoes& o) {
  const std::filesystem::path dados = ajustes::pastaDados();
  const std::string db = o.db ? *o.db : caminho_texto(ajustes::bancoEm(dados));
  const std::filesystem::path sonda = ajustes::pastaSondaEm(dados);
  std::error_code ec;
  std::filesystem::create_directories(sonda, ec);

  // The same language choice as the desktop shell: the main application's
  // saved setting, else the system's.
  definir_idioma(idioma_do_helper(db));

  return Medidor::novo(db, caminho_texto(sonda), prefs_de(o));
}

int status(const Opcoes& o) {
  const auto medidor = abrir_medidor(o);
  Resultado r;
  r.leituras = o.cached ? medidor->ultimas() : medidor->atualizar();
  r.icone = medidor->icone();
  if (o.notify) {
    r.avisos = medidor->avisos_novos();
    for (const Aviso& a : *r.avisos) {
      if (const auto erro = notificar(formato::nome(a.provedor), a.texto)) {
        std::fprintf(stderr, "zn-usage: %s\n", erro->c_str());
      }
    }
  }
  r.erro_banco = medidor->erro_banco();
  r.agora = agora_do_sistema();
  medidor->encerrar();

  escrever(o.json ? documento_json(r) : relatorio(r, isatty(STDOUT_FILENO) == 1));
  return 0;
}

}  // namespace zn::cli
