#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "cli.hpp"
#include "zn/ajustes/caminhos.hpp"
#include "zn/ajustes/preferencias.hpp"
#include "zn/formato.hpp"
#include "zn/formato/barras.hpp"
#include "zn/texto.hpp"
#include "zn/usage/alertas.hpp"
#include "zn/usage/medidor.hpp"

namespace zn::cli {
namespace {

// The alert thresholds and the interval the desktop shell saved (its
// defaults when it never ran); --interval and --providers win.
Prefs prefs_de(const Opcoes& o, const ajustes::Preferencias& salvas) {
  Prefs p = ajustes::montarPrefs(salvas);
  if (o.intervalo_min) p.intervalo_min = *o.intervalo_min;
  p.provedores = o.provedores;
  return p;
}

void escrever(const std::string& texto) {
  std::fwrite(texto.data(), 1, texto.size(), stdout);
}

// https://no-color.org: any value but the empty one turns colour off.
bool cores_no_terminal() {
  const char* sem_cor = std::getenv("NO_COLOR");
  return isatty(STDOUT_FILENO) == 1 && (sem_cor == nullptr || *sem_cor == '\0');
}

// Nothing could be read: no provider answered and none has stored windows.
bool nada_lido(const std::vector<Leitura>& leituras) {
  return std::none_of(leituras.begin(), leituras.end(),
                      [](const Leitura& l) { return l.estado.e_ok() || !l.janelas.empty(); });
}

}  // namespace

std::string banco_em_uso(const Opcoes& o) {
  return o.db ? *o.db : caminho_texto(ajustes::bancoEm(ajustes::pastaDados()));
}

int status(const Opcoes& o) {
  const std::filesystem::path dados = ajustes::pastaDados();
  const std::string db = banco_em_uso(o);
  const std::filesystem::path sonda = ajustes::pastaSondaEm(dados);
  std::error_code ec;
  std::filesystem::create_directories(sonda, ec);
  const ajustes::Preferencias salvas = ajustes::preferenciasSalvas(ajustes::pastaConfig());
  const Prefs prefs = prefs_de(o, salvas);

  // A timer fires more often than the interval the user chose; the runs in
  // between end here, before anything is opened.
  if (o.due && !na_vez(sonda.parent_path() / "zn-usage-due", agora_do_sistema(), prefs.intervalo_min)) {
    return kSaidaOk;
  }

  // The same language choice as the desktop shell: the main application's
  // saved setting, else the system's.
  definir_idioma(idioma_do_helper(db));

  // Status bars poll often: their formats read what is stored unless asked.
  const bool ler = o.due || (o.barra ? o.refresh : !o.cached);
  const auto medidor = Medidor::novo(db, caminho_texto(sonda), prefs);
  Resultado r;
  r.leituras = ler ? medidor->atualizar() : medidor->ultimas();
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

  if (o.barra) {
    escrever(formato::linha_de_barra(*o.barra, r.leituras, r.icone, r.agora));
  } else {
    escrever(o.json ? documento_json(r) : relatorio(r, cores_no_terminal()));
  }
  return nada_lido(r.leituras) ? kSaidaNadaLido : kSaidaOk;
}

}  // namespace zn::cli
