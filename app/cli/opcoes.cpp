/*
 * Parses zn-usage's arguments into Opcoes or a one-line error. The report command is tried first
 * through its own parser, then a help request anywhere in the arguments, then the status and
 * ingest options in one pass, where the first unknown argument or bad value ends parsing.
 * --version overrides any command, and only after that are a missing command and conflicting
 * options checked.
 */
#include <algorithm>
#include <charconv>

#include "cli.hpp"

namespace zn::cli {

namespace {

// Every piece, empty ones included, goes through provedor_de_texto; the loop runs while inicio <=
// size, so a trailing comma yields a last empty piece. Duplicates are kept.
std::variant<std::vector<Provedor>, std::string> ler_provedores(const std::string& lista) {
  std::vector<Provedor> r;
  std::size_t inicio = 0;
  while (inicio <= lista.size()) {
    // find gives npos when no comma is left, and min turns that into the end of the string.
    const std::size_t fim = std::min(lista.find(',', inicio), lista.size());
    const std::string nome = lista.substr(inicio, fim - inicio);
    const auto p = provedor_de_texto(nome);
    if (!p) return "unknown provider '" + nome + "' (expected claude, codex or antigravity)";
    r.push_back(*p);
    inicio = fim + 1;
  }
  return r;
}

// Only status and ingest; report is recognised by ler_opcoes_report.
std::optional<Opcoes::Comando> comando_de(const std::string& nome) {
  if (nome == "status") return Opcoes::Comando::status;
  if (nome == "ingest") return Opcoes::Comando::ingest;
  return std::nullopt;
}

// Help wins over everything else, errors included, and tells about the
// command named before or after it.
std::optional<Opcoes> pedido_de_ajuda(const std::vector<std::string>& args) {
  // Searched among all arguments, so "status --db --help" asks for help instead of taking "--help"
  // as the path.
  if (std::find(args.begin(), args.end(), "--help") == args.end() &&
      std::find(args.begin(), args.end(), "-h") == args.end()) {
    return std::nullopt;
  }
  Opcoes o;
  o.comando = Opcoes::Comando::ajuda;
  // The first command name anywhere picks the topic; with none, the general help.
  for (const std::string& a : args) {
    if (const auto c = comando_de(a)) {
      o.topico = *c;
      break;
    }
  }
  return o;
}

// Options that make sense together; the first pair that does not is the error.
std::optional<std::string> conflito(const Opcoes& o) {
  // ingest with any status option fails first, before the pairwise checks.
  if (o.comando == Opcoes::Comando::ingest &&
      (o.cached || o.json || o.notify || o.barra || o.refresh || o.due)) {
    return "ingest takes only --db";
  }
  if (o.barra && o.json) return "--format and --json are two outputs: choose one";
  if (o.refresh && !o.barra) return "--refresh goes with --format (status refreshes by default)";
  if (o.cached && (o.refresh || o.due))
    return "--cached reads no provider: it cannot go with --refresh or --due";
  return std::nullopt;
}

}  // namespace

std::variant<Opcoes, std::string> ler_opcoes(const std::vector<std::string>& args) {
  if (auto report = ler_opcoes_report(args)) return std::move(*report);
  if (auto ajuda = pedido_de_ajuda(args)) return *ajuda;
  Opcoes o;
  bool tem_comando = false;
  bool versao = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Advances i past the value it returns, so the value is not read again as an argument; at the
    // end of args it returns none and leaves i alone.
    auto valor = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    if (a == "--version") {
      versao = true;
    } else if (a == "--cached") {
      o.cached = true;
    } else if (a == "--json") {
      o.json = true;
    } else if (a == "--notify") {
      o.notify = true;
    } else if (a == "--format") {
      const auto v = valor();
      o.barra = v ? formato::barra_de_texto(*v) : std::nullopt;
      if (!o.barra) return std::string("--format needs waybar, i3blocks, polybar, tmux or plain");
    } else if (a == "--refresh") {
      o.refresh = true;
    } else if (a == "--due") {
      o.due = true;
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
      // from_chars must consume the whole text, so "5m" and "-1" fail; "0" is accepted.
      if (!v || v->empty() || std::from_chars(v->data(), fim, n).ptr != fim) {
        return std::string("--interval needs a whole number of minutes");
      }
      o.intervalo_min = n;
    } else if (const auto c = comando_de(a); c && !tem_comando) {
      o.comando = *c;
      tem_comando = true;
    } else {
      return "unknown argument '" + a + "'";
    }
  }
  // --version wins over any command and skips the conflict checks.
  if (versao) {
    o.comando = Opcoes::Comando::versao;
    return o;
  }
  if (!tem_comando) return std::string("missing command (status or ingest)");
  if (auto erro = conflito(o)) return *erro;
  return o;
}

}  // namespace zn::cli
