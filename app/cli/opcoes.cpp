#include <algorithm>
#include <charconv>

#include "cli.hpp"

namespace zn::cli {

const char* const kAjuda =
    "usage: zn-usage <command> [options]\n"
    "\n"
    "commands:\n"
    "  status   refresh every provider and print its usage windows\n"
    "  ingest   read the assistants' local logs into the token table\n"
    "  history  draw each window's usage over the last days from the stored readings\n"
    "  report   token usage and cost per day, week, month, project or model (zn-usage report --help)\n"
    "\n"
    "options:\n"
    "  --cached               status: show what the database holds; read no provider\n"
    "  --json                 status, history: print one JSON document\n"
    "  --notify               status: post a desktop notification for each new alert\n"
    "  --providers LIST       status, history: comma-separated claude,codex,antigravity (default all)\n"
    "  --db PATH              the database (default ~/.local/share/com.varnel.app/varnel.db)\n"
    "  --interval MIN         status, history: refresh interval in minutes, for staleness (default 5)\n"
    "  --window IDS           history: comma-separated window ids (5h, semanal, semanal:...; default all)\n"
    "  --days N               history: how many days back, 1 to 30 (default 7)\n"
    "  --help, --version\n";

namespace {

std::variant<std::vector<Provedor>, std::string> ler_provedores(const std::string& lista) {
  std::vector<Provedor> r;
  std::size_t inicio = 0;
  while (inicio <= lista.size()) {
    const std::size_t fim = std::min(lista.find(',', inicio), lista.size());
    const std::string nome = lista.substr(inicio, fim - inicio);
    const auto p = provedor_de_texto(nome);
    if (!p) return "unknown provider '" + nome + "' (expected claude, codex or antigravity)";
    r.push_back(*p);
    inicio = fim + 1;
  }
  return r;
}

}  // namespace

std::variant<Opcoes, std::string> ler_opcoes(const std::vector<std::string>& args) {
  if (auto report = ler_opcoes_report(args)) return std::move(*report);
  Opcoes o;
  bool tem_comando = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto valor = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    if (a == "--help" || a == "-h") {
      o.comando = Opcoes::Comando::ajuda;
      return o;
    }
    if (a == "--version") {
      o.comando = Opcoes::Comando::versao;
      return o;
    }
    if (a == "--cached") {
      o.cached = true;
    } else if (a == "--json") {
      o.json = true;
    } else if (a == "--notify") {
      o.notify = true;
    } else if (a == "--providers") {
      const auto v = valor();
      if (!v) return std::string("--providers needs a list");
      auto p = ler_provedores(*v);
      if (auto* erro = std::get_if<std::string>(&p)) return *erro;
      o.provedores = std::get<std::vector<Provedor>>(std::move(p));
    } else if (a == "--db") {
      const auto v = valor();
      if (!v || v->empty()) return std::string("--db needs a path");
      o.db = *v;
    } else if (a == "--interval") {
      const auto v = valor();
      std::uint32_t n = 0;
      const auto* fim = v ? v->data() + v->size() : nullptr;
      if (!v || v->empty() || std::from_chars(v->data(), fim, n).ptr != fim) {
        return std::string("--interval needs a whole number of minutes");
      }
      o.intervalo_min = n;
    } else if (a == "--window") {
      const auto v = valor();
      if (!v || v->empty()) return std::string("--window needs a list of window ids");
      for (std::size_t inicio = 0; inicio <= v->size();) {
        const std::size_t fim = std::min(v->find(',', inicio), v->size());
        if (fim > inicio) o.janelas.push_back(v->substr(inicio, fim - inicio));
        inicio = fim + 1;
      }
    } else if (a == "--days") {
      const auto v = valor();
      std::uint32_t n = 0;
      const auto* fim = v ? v->data() + v->size() : nullptr;
      if (!v || v->empty() || std::from_chars(v->data(), fim, n).ptr != fim || n < 1 || n > 30) {
        return std::string("--days needs a whole number of days from 1 to 30");
      }
      o.dias = n;
    } else if (!tem_comando && (a == "status" || a == "ingest" || a == "history")) {
      o.comando = a == "status"   ? Opcoes::Comando::status
                  : a == "ingest" ? Opcoes::Comando::ingest
                                  : Opcoes::Comando::history;
      tem_comando = true;
    } else {
      return "unknown argument '" + a + "'";
    }
  }
  if (!tem_comando) return std::string("missing command (status, ingest, history or report)");
  if (o.comando != Opcoes::Comando::history && (!o.janelas.empty() || o.dias)) {
    return std::string("--window and --days are options of history");
  }
  if (o.comando == Opcoes::Comando::history && (o.cached || o.notify)) {
    return std::string("history reads only what is stored: no --cached or --notify");
  }
  if (o.comando == Opcoes::Comando::ingest && (o.cached || o.json || o.notify)) {
    return std::string("ingest takes only --db");
  }
  return o;
}

}  // namespace zn::cli
