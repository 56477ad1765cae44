// The --help texts: the general one and one per command. A new command adds
// its line under "commands:" and a text of its own with a case below.
#include "cli.hpp"

namespace zn::cli {
namespace {

// The general help, printed for `zn-usage --help` with no command named and for any topic the
// switch below gives no text of its own.
constexpr std::string_view kGeral =
    "usage: zn-usage <command> [options]\n"
    "       zn-usage <command> --help\n"
    "\n"
    "commands:\n"
    "  status   the usage windows of every provider (also for status bars)\n"
    "  ingest   read the assistants' local logs into the token table\n"
    "  report   token usage and cost per day, week, month, project or model\n"
    "\n"
    "options of every command:\n"
    "  --db PATH              the database (default ~/.local/share/com.varnel.app/varnel.db)\n"
    "  -h, --help             this text, or the command's own\n"
    "  --version              the version and the database in use\n"
    "\n"
    "exit status: 0 success, 1 nothing could be read, 2 bad usage (see zn-usage(1))\n";

// Help of the status command; its option lines should agree with what ler_opcoes accepts and what
// conflito rejects, such as --refresh only together with --format.
constexpr std::string_view kStatus =
    "usage: zn-usage status [options]\n"
    "\n"
    "Refreshes every provider and prints its usage windows.\n"
    "\n"
    "  --cached               show what the database holds; read no provider\n"
    "  --json                 print one JSON document\n"
    "  --format FORMAT        one line for a status bar: waybar, i3blocks, polybar, tmux\n"
    "                         or plain; reads what is stored unless --refresh is given\n"
    "  --refresh              with --format: refresh the providers first\n"
    "  --notify               post a desktop notification for each new alert\n"
    "  --due                  refresh only when the refresh interval has passed since the\n"
    "                         last --due run, else exit at once (for timers)\n"
    "  --providers LIST       comma-separated claude,codex,antigravity (default all)\n"
    "  --interval MIN         refresh interval for staleness (default: the desktop\n"
    "                         meter's setting, else 5)\n"
    "  --db PATH              the database\n"
    "\n"
    "Exit status 1 when no provider could be read and nothing is stored.\n";

// Help of ingest, which accepts no option but --db.
constexpr std::string_view kIngest =
    "usage: zn-usage ingest [--db PATH]\n"
    "\n"
    "Reads the token counts Claude, Codex and OpenCode leave in their local logs into\n"
    "the database, from where the last run stopped. Exit status 1 when the database\n"
    "cannot be opened.\n";

}  // namespace

// Maps a command to its help text; report's text is the kAjudaReport declared in cli.hpp, not one
// of the constants above.
std::string_view ajuda(Opcoes::Comando topico) {
  switch (topico) {
    case Opcoes::Comando::status:
      return kStatus;
    case Opcoes::Comando::ingest:
      return kIngest;
    case Opcoes::Comando::report:
      return kAjudaReport;
    // ajuda and versao have no text of their own and fall through to the general one; naming them
    // keeps every enumerator of Comando in the switch.
    case Opcoes::Comando::ajuda:
    case Opcoes::Comando::versao:
      break;
  }
  // Also reached for a Comando value outside the enumerators.
  return kGeral;
}

}  // namespace zn::cli
