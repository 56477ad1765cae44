/*
 * Starts programs outside the meter. abrirNoTerminal writes a per-provider script into the given
 * folder with QSaveFile, marks it executable, picks a terminal (TERMINAL first, else the first
 * known one found on the path) and hands program and arguments to a Lancar. abrirEntrada reads a
 * desktop entry, takes the first Exec of its [Desktop Entry] group, undoes the value escapes,
 * splits it into arguments without field codes and launches the first word with the rest. Lancar
 * is a parameter, so callers choose how processes start; the default starts them detached.
 */
#include "zn/shell/entrega.hpp"

#include <unistd.h>

#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <array>
#include <fstream>
#include <sstream>
#include <system_error>

#include "zn/formato.hpp"
#include "zn/texto.hpp"
#include "zn/usage/medidor.hpp"

namespace zn::shell {
namespace {

namespace fs = std::filesystem;

// A terminal's file name and the arguments it needs before the command it runs.
struct TerminalConhecido {
  std::string_view nome;
  // What comes between the terminal and the command it runs.
  std::vector<std::string> antes;
};

// x-terminal-emulator first: it is Debian's choice of the user's terminal.
const std::array<TerminalConhecido, 13>& terminaisConhecidos() {
  // Order matters: terminalPara takes the first entry found on the path. kitty and foot take the
  // command directly, hence no arguments.
  static const std::array<TerminalConhecido, 13> lista{{
      {"x-terminal-emulator", {"-e"}},
      {"gnome-terminal", {"--"}},
      {"konsole", {"-e"}},
      {"xfce4-terminal", {"-x"}},
      {"mate-terminal", {"-x"}},
      {"lxterminal", {"-e"}},
      {"tilix", {"-e"}},
      {"terminator", {"-x"}},
      {"alacritty", {"-e"}},
      {"kitty", {}},
      {"foot", {}},
      {"wezterm", {"start", "--"}},
      {"xterm", {"-e"}},
  }};
  return lista;
}

// Exact match on the file name; nullptr for an unknown terminal.
const TerminalConhecido* conhecido(std::string_view nome) {
  for (const auto& t : terminaisConhecidos())
    if (t.nome == nome) return &t;
  return nullptr;
}

// Arguments are `antes` and then the script, e.g. gnome-terminal gets "--" and the script path.
plataforma::Comando comandoDe(const fs::path& programa, const std::vector<std::string>& antes,
                              const std::string& script) {
  std::vector<std::string> args = antes;
  args.push_back(script);
  return plataforma::comando_para_executavel(programa, args);
}

}  // namespace

// Returns whether Qt could start the process; it is neither waited for nor watched.
Lancar lancarDesanexado() {
  return [](const std::string& programa, const std::vector<std::string>& args) {
    QStringList lista;
    for (const auto& a : args)
      lista << QString::fromStdString(a);
    return QProcess::startDetached(QString::fromStdString(programa), lista);
  };
}

// One script per provider, "confirmar-pasta-" plus the provider id plus ".command", so a later
// call rewrites the same file.
fs::path scriptDaPasta(const fs::path& pasta, Provedor p) {
  return pasta / ("confirmar-pasta-" + provedor_id(p) + ".command");
}

std::string shellDoScript(const std::string& shell) {
  const fs::path caminho(shell);
  std::error_code ec;
  // The user's shell is kept only as an absolute path to a regular file this process may execute;
  // any other value, or an error that ec catches, falls back to /bin/sh.
  if (caminho.is_absolute() && fs::is_regular_file(caminho, ec) && ::access(shell.c_str(), X_OK) == 0)
    return shell;
  return "/bin/sh";
}

std::optional<plataforma::Comando> terminalPara(const std::string& script,
                                                const std::optional<std::string>& preferido,
                                                std::string_view path) {
  // An empty TERMINAL counts as unset.
  if (preferido && !preferido->empty()) {
    if (const auto achado = plataforma::resolver_executavel(*preferido, path)) {
      const auto* t = conhecido(achado->filename().string());
      // A preferred terminal missing from the table gets "-e". One that is not on the path falls
      // through to the table instead of failing.
      return comandoDe(*achado, t ? t->antes : std::vector<std::string>{"-e"}, script);
    }
  }
  for (const auto& t : terminaisConhecidos()) {
    if (const auto achado = plataforma::resolver_executavel(t.nome, path))
      return comandoDe(*achado, t.antes, script);
  }
  return std::nullopt;
}

bool abrirNoTerminal(const fs::path& pasta, Provedor p, const std::optional<std::string>& programa,
                     const Lancar& lancar) {
  // Nothing is written when the provider has no program.
  if (!programa) return false;
  const fs::path script = scriptDaPasta(pasta, p);
  const std::string texto = formato::script_confirmar_pasta(
      caminho_texto(pasta), *programa, shellDoScript(plataforma::shell_padrao().programa));

  // QSaveFile writes to a temporary file and replaces the script only on commit, so a failed write
  // never leaves a half-written script; returning without commit discards it.
  QSaveFile arquivo(QString::fromStdString(script.string()));
  if (!arquivo.open(QIODevice::WriteOnly)) return false;
  if (arquivo.write(texto.data(), static_cast<qint64>(texto.size())) != static_cast<qint64>(texto.size()))
    return false;
  if (!arquivo.commit()) return false;

  std::error_code ec;
  // Mode 0755 lets the terminal run the script directly; replace drops any other bits.
  fs::permissions(script, fs::perms(0755), fs::perm_options::replace, ec);
  if (ec) return false;

  const char* terminal = std::getenv("TERMINAL");
  const auto comando =
      terminalPara(script.string(), terminal ? std::optional<std::string>(terminal) : std::nullopt,
                   plataforma::path_para_filho());
  if (!comando) return false;
  // True means the terminal was started, not that the script ran.
  return lancar(comando->programa, comando->args);
}

namespace {

// The value of the first Exec key of the [Desktop Entry] group.
std::optional<std::string> valorExec(std::string_view conteudo) {
  // Reads line by line, so keys in any other group, such as an action group, are ignored once its
  // header resets noGrupo. "Exec = foo %U" gives "foo %U".
  std::istringstream linhas{std::string(conteudo)};
  std::string linha;
  bool noGrupo = false;
  while (std::getline(linhas, linha)) {
    // Drops the CR of CRLF files, which abrirEntrada reads in binary.
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    if (linha.empty() || linha[0] == '#') continue;
    if (linha[0] == '[') {
      noGrupo = linha == "[Desktop Entry]";
      continue;
    }
    if (!noGrupo) continue;
    const auto igual = linha.find('=');
    if (igual == std::string::npos) continue;
    std::string chave = linha.substr(0, igual);
    while (!chave.empty() && chave.back() == ' ')
      chave.pop_back();
    if (chave != "Exec") continue;
    std::string valor = linha.substr(igual + 1);
    valor.erase(0, valor.find_first_not_of(' '));
    return valor;
  }
  return std::nullopt;
}

// The escapes of the format's string values: \s \n \t \r \\.
std::string desescapar(std::string_view v) {
  std::string r;
  for (std::size_t i = 0; i < v.size(); ++i) {
    // A backslash at the very end is kept as is.
    if (v[i] != '\\' || i + 1 == v.size()) {
      r += v[i];
      continue;
    }
    switch (v[++i]) {
      case 's':
        r += ' ';
        break;
      case 'n':
        r += '\n';
        break;
      case 't':
        r += '\t';
        break;
      case 'r':
        r += '\r';
        break;
      case '\\':
        r += '\\';
        break;
      default:
        // Any other escape keeps the backslash and its character, e.g. \" stays \", so the quoting
        // rules of comandoDaEntrada see it afterwards.
        r += '\\';
        r += v[i];
    }
  }
  return r;
}

}  // namespace

// Unescaping runs before splitting. `foo "a b" %U x%fy ""` gives foo, a b, xy and an empty
// argument: an argument made only of field codes vanishes, while "" stays. An unclosed quote or no
// argument at all gives none.
std::optional<std::vector<std::string>> comandoDaEntrada(std::string_view conteudo) {
  const auto exec = valorExec(conteudo);
  if (!exec) return std::nullopt;
  const std::string v = desescapar(*exec);

  std::vector<std::string> args;
  std::string atual;
  bool temAtual = false;  // an argument has begun (it may be "")
  bool soCodigo = false;  // the argument so far held only field codes
  bool entreAspas = false;
  auto fechar = [&] {
    if (temAtual && !(soCodigo && atual.empty())) args.push_back(atual);
    atual.clear();
    temAtual = soCodigo = false;
  };
  for (std::size_t i = 0; i < v.size(); ++i) {
    const char c = v[i];
    if (entreAspas) {
      if (c == '"') {
        entreAspas = false;
      } else if (c == '\\' && i + 1 < v.size()) {
        // Inside quotes a backslash takes the next character literally.
        atual += v[++i];
      } else if (c == '%' && i + 1 < v.size()) {
        // Launchers expand codes inside quotes too: only "%%" leaves a mark.
        if (v[++i] == '%') atual += '%';
      } else {
        atual += c;
      }
      continue;
    }
    if (c == ' ' || c == '\t') {
      fechar();
    } else if (c == '"') {
      entreAspas = temAtual = true;
      soCodigo = false;
    } else if (c == '%' && i + 1 < v.size()) {
      if (v[++i] == '%') {
        atual += '%';
        soCodigo = false;
      } else if (!temAtual) {
        // A code that opens an argument marks it as codes only; a later literal or quote clears
        // the mark.
        soCodigo = true;
      }
      temAtual = true;
    } else {
      atual += c;
      temAtual = true;
      soCodigo = false;
    }
  }
  if (entreAspas) return std::nullopt;
  fechar();
  // Never empty on success, so abrirEntrada may take the front.
  if (args.empty()) return std::nullopt;
  return args;
}

std::optional<fs::path> entradaDoVarnel() {
  // Searches the application folders that QStandardPaths knows and takes the first match.
  const QString achado =
      QStandardPaths::locate(QStandardPaths::ApplicationsLocation, QStringLiteral("com.varnel.app.desktop"));
  if (achado.isEmpty()) return std::nullopt;
  return fs::path(achado.toStdString());
}

bool abrirEntrada(const fs::path& entrada, const Lancar& lancar) {
  std::ifstream in(entrada, std::ios::binary);
  if (!in) return false;
  std::ostringstream conteudo;
  conteudo << in.rdbuf();
  const auto comando = comandoDaEntrada(conteudo.str());
  if (!comando) return false;
  // The first word is the program and the rest are its arguments.
  const std::vector<std::string> args(comando->begin() + 1, comando->end());
  return lancar(comando->front(), args);
}

}  // namespace zn::shell
