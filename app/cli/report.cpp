// zn-usage report: ingest what the logs added, then lay out the core's
// report of the stored token rows.
#include "report.hpp"

#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "cli.hpp"
#include "progresso.hpp"
#include "sinais.hpp"
#include "zn/ajustes/caminhos.hpp"
#include "zn/ajustes/preferencias.hpp"
#include "zn/idioma.hpp"
#include "zn/store.hpp"
#include "zn/texto.hpp"
#include "zn/usage/busca.hpp"
#include "zn/usage/medidor.hpp"

namespace zn::cli {
namespace {

// COLUMNS when set, else the terminal's width; 0 (no limit) when output
// goes elsewhere.
std::size_t largura_do_terminal() {
  if (const char* c = std::getenv("COLUMNS"); c && *c) {
    std::size_t n = 0;
    const char* fim = c + std::char_traits<char>::length(c);
    if (std::from_chars(c, fim, n).ptr == fim) return n;
  }
  winsize w{};
  if (::isatty(STDOUT_FILENO) && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &w) == 0) return w.ws_col;
  return 0;
}

formato::OrdemData ordem_do_locale() {
  const char* nome = std::setlocale(LC_TIME, "");
  if (nome == nullptr) return {};
  return formato::ordem_de_data(::nl_langinfo(D_FMT), nome);
}

Aparencia aparencia() {
  const char* sem_cor = std::getenv("NO_COLOR");
  const bool cores = ::isatty(STDOUT_FILENO) == 1 && (sem_cor == nullptr || *sem_cor == '\0');
  return {cores, largura_do_terminal(), ordem_do_locale()};
}

void escrever(const std::string& texto) {
  std::fwrite(texto.data(), 1, texto.size(), stdout);
}

// The readings of the providers that leave token logs: refreshed, or as
// stored with --cached.
std::vector<Leitura> leituras(const Opcoes& o, const std::string& db, ParadaPorSinal& parada) {
  const std::filesystem::path dados = ajustes::pastaDados();
  const std::filesystem::path sonda = ajustes::pastaSondaEm(dados);
  std::error_code ec;
  std::filesystem::create_directories(sonda, ec);
  Prefs prefs = ajustes::montarPrefs(ajustes::preferenciasSalvas(ajustes::pastaConfig()));
  if (o.intervalo_min) prefs.intervalo_min = *o.intervalo_min;
  prefs.provedores.clear();
  const auto& fontes = o.report.pedido.fontes;
  for (const Provedor p : kProvedores) {
    const auto fonte = fonte_de_tokens(p);
    if (fonte && (fontes.empty() || std::find(fontes.begin(), fontes.end(), *fonte) != fontes.end())) {
      prefs.provedores.push_back(p);
    }
  }
  const auto medidor = Medidor::novo(db, caminho_texto(sonda), prefs);
  parada.vigiar(medidor);
  std::vector<Leitura> r = o.cached ? medidor->ultimas() : medidor->atualizar();
  medidor->encerrar();
  return r;
}

}  // namespace

// Exit status 0 when the report was made (per-file ingestion errors are
// listed on standard error), 1 when the database or the report failed.
int report(const Opcoes& o) {
  if (o.report.ajuda) {
    std::fputs(kAjudaReport, stdout);
    return 0;
  }
  // Before any thread starts: a signal then stops the tools `report window`
  // reads before the process ends.
  ParadaPorSinal parada;
  const std::string db = banco_em_uso(o);
  definir_idioma(idioma_do_helper(db));
  if (!o.cached) {
    const ExecucaoIngestao e = ingerir_com_progresso(db);
    for (const std::string& erro : e.resumo.erros)
      std::fprintf(stderr, "zn-usage: %s\n", erro.c_str());
    if (!e.banco_aberto) return 1;
  }

  std::vector<Leitura> lidas;
  if (o.report.janela) lidas = leituras(o, db, parada);
  auto banco = Store::open(caminho_texto(expandir(db)));
  if (!banco) {
    std::fprintf(stderr, "zn-usage: %s: %s\n", db.c_str(), banco.erro().texto().c_str());
    return 1;
  }
  if (o.report.janela) {
    const std::int64_t agora = agora_do_sistema();
    const auto r = relatorio_janela(*banco, lidas, agora);
    if (!r) {
      std::fprintf(stderr, "zn-usage: %s\n", r.erro().texto().c_str());
      return 1;
    }
    escrever(o.json ? json_janela(*r, agora) : texto_janela(*r, agora, aparencia()));
    return 0;
  }
  const auto r = relatorio_tokens(*banco, o.report.pedido);
  if (!r) {
    std::fprintf(stderr, "zn-usage: %s\n", r.erro().texto().c_str());
    return 1;
  }
  escrever(o.json ? json_relatorio(*r, o.report.pedido) : tabela_relatorio(*r, o.report.pedido, aparencia()));
  return 0;
}

}  // namespace zn::cli
