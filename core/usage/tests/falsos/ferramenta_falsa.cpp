// A stand-in for the providers' interactive tools, for tests: a terminal
// program that draws a start screen with escape sequences, waits for "/usage"
// and Enter, and draws a usage screen with cursor addressing. Installed under
// the names "claude" and "agy"; the behaviour is chosen by environment:
//
//   ZN_FALSO_MODO   normal (default), confiar_inicio, confiar_depois,
//                   carregando, carregando_sempre, mudo, sair, enxurrada,
//                   estranha, ignora_term, confiar_final, pergunta
//   ZN_FALSO_TELA   claude or antigravity (default: by program name); also
//                   quebrada (a screen no parser knows) and parcial (figures
//                   under a header the parser does not know)
//   ZN_FALSO_PCT    the used percentage drawn (default 15)
//   ZN_FALSO_LOG    a file that gets one line per start ("inicio <pid>") and
//                   per command typed ("comando /usage")
//   ZN_FALSO_ROTEIRO  a folder; at start and again when "/usage" is entered,
//                   the file named after the program ("claude", "agy") in it,
//                   when there is one, gives the mode and optionally the
//                   screen ("mudo", "normal quebrada"), so a test can change
//                   the behaviour of a tool that keeps running. Modes that
//                   only make sense there: cair (the tool aborts), rajada
//                   (ZN_FALSO_RAJADA_KIB of output, default 1024, then the
//                   usage screen); mudo and enxurrada then stop answering
//                   or flood from that command on.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

std::string env(const char* nome, const char* padrao) {
  const char* v = std::getenv(nome);
  return v && *v ? v : padrao;
}

void escrever(const std::string& s) {
  std::size_t feito = 0;
  while (feito < s.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, s.data() + feito, s.size() - feito);
    if (n <= 0) std::exit(0);
    feito += static_cast<std::size_t>(n);
  }
}

void registrar(const std::string& linha) {
  const std::string arquivo = env("ZN_FALSO_LOG", "");
  if (arquivo.empty()) return;
  if (FILE* f = std::fopen(arquivo.c_str(), "a")) {
    std::fprintf(f, "%s\n", linha.c_str());
    std::fclose(f);
  }
}

std::string em(int linha, int coluna) {
  return "\x1b[" + std::to_string(linha) + ";" + std::to_string(coluna) + "H";
}

std::string tela_inicial() {
  return "\x1b[?1049h\x1b[2J\x1b[H" + em(1, 1) +
         "\x1b[1m\xe2\x95\xad\xe2\x94\x80 Claude Code v9.8.7 \x1b[0m" + em(3, 3) +
         "Welcome back! Type a command." + em(20, 1) + "\x1b[7m> \x1b[0m";
}

std::string tela_claude(const std::string& pct) {
  return "\x1b[2J" + em(2, 2) + "Settings:  Status   Config   \x1b[4mUsage\x1b[0m" + em(4, 2) +
         "Current session" + em(5, 2) + "\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88        " + pct +
         "% used" + em(6, 2) + "Resets 11pm (UTC)" + em(8, 2) + "Current week (all models)" + em(9, 2) +
         "\xe2\x96\x88\xe2\x96\x88          40% used" + em(10, 2) + "Resets Dec 31 at 9am (UTC)" + em(12, 2) +
         "Current week (Opus)" + em(13, 2) + "\xe2\x96\x88           7% used" + em(14, 2) +
         "Resets Dec 31 at 9am (UTC)" + em(16, 2) + "Esc to cancel";
}

std::string tela_antigravity(const std::string& pct) {
  const std::string disponivel = std::to_string(100 - std::atoi(pct.c_str()));
  return "\x1b[2J" + em(1, 1) + "Model quota" + em(3, 1) + "CLAUDE AND GPT MODELS" + em(4, 1) +
         "Models within this group" + em(5, 3) +
         "claude-sonnet   [\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88\xe2\x96\x91] " + disponivel + "%" + em(6, 3) +
         "Refreshes in 2d 3h 15m" + em(8, 1) + "GEMINI MODELS" + em(9, 1) + "Models within this group" +
         em(10, 3) + "gemini-pro      [\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88] 100%" + em(11, 3) +
         "Quota available";
}

std::string tela_uso(const std::string& tipo) {
  const std::string pct = env("ZN_FALSO_PCT", "15");
  if (tipo == "quebrada") {
    return "\x1b[2J" + em(2, 2) + "Something went wrong while fetching your usage." + em(4, 2) +
           "Please try again in a few minutes.";
  }
  if (tipo == "parcial") {
    return "\x1b[2J" + em(2, 2) + "Weekly limits are being recalculated" + em(4, 2) +
           "Current month (all models)" + em(5, 2) + pct + "% used";
  }
  return tipo == "antigravity" ? tela_antigravity(pct) : tela_claude(pct);
}

// The screen drawn unless something says otherwise.
std::string tipo_padrao(const std::string& nome) {
  return env("ZN_FALSO_TELA", nome == "agy" ? "antigravity" : "claude");
}

// The mode and screen of the script file, when ZN_FALSO_ROTEIRO names a
// folder holding one for this program; a file without a screen means the
// usual one.
void ler_roteiro(const std::string& nome, std::string& modo, std::string& tipo) {
  const std::string pasta = env("ZN_FALSO_ROTEIRO", "");
  if (pasta.empty()) return;
  std::ifstream f(pasta + "/" + nome);
  std::string m, t;
  if (!(f >> m)) return;
  modo = m;
  tipo = f >> t ? t : tipo_padrao(nome);
}

void inundar() {
  const std::string linha(100, 'x');
  for (unsigned n = 0;; ++n)
    escrever(em(static_cast<int>(n % 200) + 1, 1) + linha);
}

const char* const kDialogo = "\x1b[2J\x1b[H Do you trust this folder?\r\n 1. Yes, proceed\r\n 2. No, exit";

}  // namespace

int main(int, char** argv) {
  std::string modo = env("ZN_FALSO_MODO", "normal");
  const std::string nome = std::strrchr(argv[0], '/') ? std::strrchr(argv[0], '/') + 1 : argv[0];
  std::string tipo = tipo_padrao(nome);
  ler_roteiro(nome, modo, tipo);
  registrar("inicio " + std::to_string(::getpid()));

  if (modo == "ignora_term") {
    ::signal(SIGTERM, SIG_IGN);
    ::signal(SIGHUP, SIG_IGN);
  }
  termios t{};
  if (::tcgetattr(STDIN_FILENO, &t) == 0) {
    ::cfmakeraw(&t);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &t);
  }

  if (modo == "mudo") {
    for (;;)
      ::pause();
  }
  if (modo == "enxurrada") inundar();
  if (modo == "pergunta") {
    // Asks for the device attributes and waits for the answer, as some
    // terminal programs do before drawing anything.
    escrever("\x1b[c");
    std::string resposta;
    char r;
    while (::read(STDIN_FILENO, &r, 1) == 1) {
      resposta += r;
      if (r == 'c') break;
    }
    registrar("resposta " + resposta.substr(1));
  }
  escrever(modo == "confiar_inicio" ? kDialogo : tela_inicial());
  if (modo == "estranha") escrever(em(10, 1) + "Something unexpected happened.");

  std::string digitado;
  char c;
  while (::read(STDIN_FILENO, &c, 1) == 1) {
    if (c == '\x1b') {  // closes the usage screen
      escrever(tela_inicial());
      digitado.clear();
      continue;
    }
    if (c != '\r') {
      digitado += c;
      escrever(std::string(1, c));
      if (modo == "confiar_depois" && digitado.size() >= 6 &&
          digitado.compare(digitado.size() - 6, 6, "/usage") == 0) {
        escrever(kDialogo);
      }
      continue;
    }
    registrar("comando " + digitado);
    if (digitado.find("/usage") != std::string::npos) {
      ler_roteiro(nome, modo, tipo);
      if (modo == "sair") return 3;
      if (modo == "cair") std::abort();
      if (modo == "mudo") {
        for (;;)
          ::pause();
      }
      if (modo == "enxurrada") inundar();
      if (modo == "rajada") {
        const std::string linha(100, 'y');
        const long kib = std::atol(env("ZN_FALSO_RAJADA_KIB", "1024").c_str());
        for (long n = 0; n < kib * 10; ++n)
          escrever(em(static_cast<int>(n % 200) + 1, 1) + linha);
      }
      if (modo == "carregando" || modo == "carregando_sempre") {
        escrever("\x1b[2J" + em(2, 2) + "Settings:  Status   Config   \x1b[4mUsage\x1b[0m" + em(4, 2) +
                 "Loading usage data...");
        if (modo == "carregando_sempre") {
          for (;;)
            ::pause();
        }
        ::usleep(800 * 1000);
      }
      if (modo == "confiar_final") {
        escrever(kDialogo);
      } else if (modo != "estranha") {
        escrever(tela_uso(tipo));
      }
    }
    digitado.clear();
  }
  return 0;
}
