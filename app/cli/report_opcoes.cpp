// The options of `zn-usage report`.
#include <algorithm>
#include <array>
#include <string_view>

#include "cli.hpp"

namespace zn::cli {

const char* const kAjudaReport =
    "usage: zn-usage report [daily|weekly|monthly|project|model|window] [options]\n"
    "\n"
    "Token usage and cost from the stored history, after reading what the logs added since the\n"
    "last run. daily is the default; window shows each provider's current 5-hour window.\n"
    "\n"
    "options:\n"
    "  --since DATE           first day, YYYY-MM-DD (inclusive)\n"
    "  --until DATE           last day, YYYY-MM-DD (inclusive)\n"
    "  --tz ZONE              cut days in this IANA time zone (default: the local one)\n"
    "  --providers LIST       token sources, comma-separated claude,codex,opencode (default all)\n"
    "  --breakdown            one row per model under each row\n"
    "  --order asc|desc       order of the rows (default asc)\n"
    "  --week-start DAY       first day of a week, monday ... sunday (default monday)\n"
    "  --json                 print one JSON document\n"
    "  --cached               read no logs (window: and no provider); report what is stored\n"
    "  --db PATH              the database (default ~/.local/share/com.varnel.app/varnel.db)\n"
    "  --help\n";

namespace {

// Every option that takes a value must be listed here, or comando_de would take its value for the
// command word. For example, if --tz were missing, "--tz UTC report" would give "UTC".
bool leva_valor(std::string_view a) {
  static constexpr std::array<std::string_view, 9> kComValor = {"--db",    "--interval",   "--providers",
                                                                "--since", "--until",      "--tz",
                                                                "--order", "--week-start", "--format"};
  return std::find(kComValor.begin(), kComValor.end(), a) != kComValor.end();
}

// The first word that is neither an option nor an option's value.
std::optional<std::string> comando_de(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i].starts_with("-")) {
      // Skips the value as well, so "--db report" never makes "report" the command.
      if (leva_valor(args[i])) ++i;
      continue;
    }
    return args[i];
  }
  return std::nullopt;
}

// Splits on commas. Each piece must be one of the three names, and a duplicate is kept once, in
// first-seen order: "codex,claude,codex" gives {codex, claude}. Because the loop runs while inicio
// <= size, an empty list or a trailing comma produces an empty name, which fails as unknown
// provider ''.
std::variant<std::vector<std::string>, std::string> ler_fontes(const std::string& lista) {
  std::vector<std::string> r;
  std::size_t inicio = 0;
  while (inicio <= lista.size()) {
    // When no comma is left, find returns npos and min clamps it to size, so the last piece runs
    // to the end and inicio becomes size + 1, which ends the loop.
    const std::size_t fim = std::min(lista.find(',', inicio), lista.size());
    std::string nome = lista.substr(inicio, fim - inicio);
    if (nome != "claude" && nome != "codex" && nome != "opencode") {
      return "unknown provider '" + nome + "' (expected claude, codex or opencode)";
    }
    if (std::find(r.begin(), r.end(), nome) == r.end()) r.push_back(std::move(nome));
    inicio = fim + 1;
  }
  return r;
}

// Index 0 is sunday, so the result counts days from Sunday. Exactly three letters also match as a
// prefix: "mon" gives 1 and "thu" gives 4, while "tues" matches nothing.
std::optional<unsigned> dia_da_semana(std::string_view nome) {
  static constexpr std::array<std::string_view, 7> kDias = {"sunday",   "monday", "tuesday", "wednesday",
                                                            "thursday", "friday", "saturday"};
  for (unsigned i = 0; i < kDias.size(); ++i) {
    if (nome == kDias[i] || (nome.size() == 3 && kDias[i].starts_with(nome))) return i;
  }
  return std::nullopt;
}

std::optional<Agrupamento> agrupamento_de(std::string_view nome) {
  if (nome == "daily") return Agrupamento::diario;
  if (nome == "weekly") return Agrupamento::semanal;
  if (nome == "monthly") return Agrupamento::mensal;
  if (nome == "project") return Agrupamento::projeto;
  if (nome == "model") return Agrupamento::modelo;
  return std::nullopt;
}

}  // namespace

// Returns nullopt when the command word is not report, leaving the arguments to other parsers.
// Otherwise it returns either the filled options or a one-line error. The loop walks every
// argument again, the command word included, and tem_comando lets that word through exactly once.
std::optional<std::variant<Opcoes, std::string>> ler_opcoes_report(const std::vector<std::string>& args) {
  if (comando_de(args) != "report") return std::nullopt;
  Opcoes o;
  o.comando = Opcoes::Comando::report;
  OpcoesReport& r = o.report;
  PedidoRelatorio& p = r.pedido;
  bool tem_comando = false;
  bool tem_periodo = false;
  using Lido = std::variant<Opcoes, std::string>;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // valor moves i onto the value it returns, so the loop's own ++i then lands on the argument
    // after it. At the end of args it returns nullopt and leaves i where it is.
    auto valor = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    // Returns at once, but only arguments before it have been checked: "report --order x --help"
    // fails on --order.
    if (a == "--help" || a == "-h") {
      r.ajuda = true;
      return Lido(o);
    }
    if (a == "--json") {
      o.json = true;
    } else if (a == "--cached") {
      o.cached = true;
    } else if (a == "--breakdown") {
      p.detalhar = true;
    } else if (a == "--db") {
      const auto v = valor();
      if (!v || v->empty()) return Lido(std::string("--db needs a path"));
      o.db = *v;
    } else if (a == "--since" || a == "--until") {
      const auto v = valor();
      const auto d = v ? data_de_texto(*v) : std::nullopt;
      if (!d) return Lido(a + " needs a date as YYYY-MM-DD");
      (a == "--since" ? p.desde : p.ate) = d;
    } else if (a == "--tz") {
      const auto v = valor();
      if (!v || v->empty()) return Lido(std::string("--tz needs a time zone name"));
      p.fuso = *v;
    } else if (a == "--providers") {
      const auto v = valor();
      // An empty list is passed on to ler_fontes, which rejects it as unknown provider ''.
      if (!v) return Lido(std::string("--providers needs a list"));
      auto f = ler_fontes(*v);
      if (auto* erro = std::get_if<std::string>(&f)) return Lido(*erro);
      p.fontes = std::get<std::vector<std::string>>(std::move(f));
    } else if (a == "--order") {
      const auto v = valor();
      if (!v || (*v != "asc" && *v != "desc")) return Lido(std::string("--order needs asc or desc"));
      p.decrescente = *v == "desc";
    } else if (a == "--week-start") {
      const auto v = valor();
      const auto d = v ? dia_da_semana(*v) : std::nullopt;
      if (!d) return Lido(std::string("--week-start needs a day of the week (monday ... sunday)"));
      p.inicio_semana = *d;
    } else if (!tem_comando && a == "report") {
      tem_comando = true;
    } else if (tem_comando && !tem_periodo && (agrupamento_de(a) || a == "window")) {
      tem_periodo = true;
      r.janela = a == "window";
      // "window" has no grouping, so p.agrupamento keeps its default in that case.
      if (!r.janela) p.agrupamento = *agrupamento_de(a);
    } else {
      return Lido("unknown argument '" + a + "'");
    }
  }
  // Checked only when both bounds are given. Equal dates pass and give a one-day range.
  if (p.desde && p.ate && *p.desde > *p.ate) return Lido(std::string("--since is after --until"));
  return Lido(o);
}

}  // namespace zn::cli
