/*
 * Tests handing a confirmation script to a terminal, choosing the terminal, checking the script's
 * shell, parsing a desktop entry's Exec line and finding the main application's entry. Most cases
 * pass `gravar`, which records each launch instead of starting anything. One case runs a real
 * shell through a fake terminal and waits for the file the fake tool writes. Environment variables
 * are set through VariavelTemporaria.
 */
#include "zn/shell/entrega.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "../../../../core/usage/tests/apoio/ambiente.hpp"

namespace zn::shell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Creates the parent folders, writes the text and sets mode 0755, so the file can be found on PATH
// and run.
void escreverExecutavel(const fs::path& caminho, const std::string& texto) {
  fs::create_directories(caminho.parent_path());
  teste::escrever_arquivo(caminho, texto);
  fs::permissions(caminho, fs::perms(0755));
}

// Polls up to 500 times at 20 ms intervals, about ten seconds. It returns an empty string when the
// file never appears.
std::string lerQuandoExistir(const fs::path& arquivo) {
  for (int i = 0; i < 500 && !fs::exists(arquivo); ++i)
    std::this_thread::sleep_for(20ms);
  std::this_thread::sleep_for(50ms);  // the writer may still be writing
  return fs::exists(arquivo) ? teste::ler_arquivo(arquivo) : std::string();
}

struct Lancado {
  std::string programa;
  std::vector<std::string> args;
};

class EntregaTest : public ::testing::Test {
 protected:
  teste::PastaTemporaria pasta;
  fs::path bin = pasta / "bin";
  // SHELL is fixed to /bin/sh and TERMINAL is cleared, so the host's settings cannot change which
  // shell or terminal is chosen.
  teste::VariavelTemporaria shell{"SHELL", "/bin/sh"};
  teste::VariavelTemporaria terminal{"TERMINAL", std::nullopt};
  std::vector<Lancado> lancados;
  // Records the program and arguments of each launch and reports success, so a test can inspect
  // what would have run.
  Lancar gravar = [this](const std::string& programa, const std::vector<std::string>& args) {
    lancados.push_back({programa, args});
    return true;
  };
};

// The script goes through a real (stand-in) terminal and a real shell, in a
// folder whose name holds a single quote and a space.
TEST_F(EntregaTest, TheScriptRunsInTheTerminalAndChangesIntoAFolderWithAQuote) {
  const fs::path sonda = pasta / "it's a sonda";
  fs::create_directories(sonda);
  const fs::path saida = pasta / "pwd.txt";
  // The fake terminal drops a leading "-e" and executes the remaining arguments as the command.
  escreverExecutavel(bin / "terminal-falso", "#!/bin/sh\n[ \"$1\" = -e ] && shift\nexec \"$@\"\n");
  // The fake tool writes pwd to a temporary file and renames it, so `lerQuandoExistir` never reads
  // a half-written file.
  escreverExecutavel(bin / "claude", "#!/bin/sh\npwd > '" + saida.string() + ".tmp' && mv '" +
                                         saida.string() + ".tmp' '" + saida.string() + "'\n");
  teste::VariavelTemporaria term("TERMINAL", (bin / "terminal-falso").string());

  ASSERT_TRUE(abrirNoTerminal(sonda, Provedor::claude, (bin / "claude").string(), lancarDesanexado()));

  const fs::path script = sonda / "confirmar-pasta-claude.command";
  // The expected script runs a login shell, changes into the folder and then runs the tool. The
  // folder is single-quoted, and the quote in "it's" becomes '\'' (close the quote, an escaped
  // quote, reopen).
  EXPECT_EQ(teste::ler_arquivo(script), "#!/bin/sh -l\ncd '" + (pasta / "it'\\''s a sonda").string() +
                                            "' && '" + (bin / "claude").string() + "'\n");
  EXPECT_EQ(fs::status(script).permissions(), fs::perms(0755));
  EXPECT_EQ(lerQuandoExistir(saida), sonda.string() + "\n");
}

TEST_F(EntregaTest, ASecondHandOffRewritesTheSameFileAndNoToolWritesNothing) {
  escreverExecutavel(bin / "x-terminal-emulator", "#!/bin/sh\n");
  teste::VariavelTemporaria path("PATH", bin.string());
  const fs::path script = pasta / "confirmar-pasta-antigravity.command";

  // Without a tool path the hand-off fails before any script is written or any terminal launched.
  EXPECT_FALSE(abrirNoTerminal(pasta.caminho(), Provedor::claude, std::nullopt, gravar));
  EXPECT_TRUE(lancados.empty());
  EXPECT_FALSE(fs::exists(pasta / "confirmar-pasta-claude.command"));

  // Both calls for the same provider write one file named after it, and the second must fully
  // replace the first tool path.
  ASSERT_TRUE(abrirNoTerminal(pasta.caminho(), Provedor::antigravity, "/velho/agy", gravar));
  ASSERT_TRUE(abrirNoTerminal(pasta.caminho(), Provedor::antigravity, "/novo/agy", gravar));
  ASSERT_EQ(lancados.size(), 2u);
  // With TERMINAL unset and PATH holding only bin, x-terminal-emulator is chosen and receives "-e"
  // followed by the script's path.
  EXPECT_EQ(lancados[1].programa, (bin / "x-terminal-emulator").string());
  EXPECT_EQ(lancados[1].args, (std::vector<std::string>{"-e", script.string()}));
  EXPECT_NE(teste::ler_arquivo(script).find("'/novo/agy'"), std::string::npos);
  EXPECT_EQ(teste::ler_arquivo(script).find("velho"), std::string::npos);
}

TEST_F(EntregaTest, TheTerminalIsTheUsersThenDebiansThenACommonOne) {
  const std::string path = bin.string();
  // An empty bin folder holds no terminal, so none is returned.
  EXPECT_EQ(terminalPara("s", std::nullopt, path), std::nullopt);

  escreverExecutavel(bin / "xterm", "");
  escreverExecutavel(bin / "gnome-terminal", "");
  // gnome-terminal comes before xterm in the list of common ones.
  EXPECT_EQ(terminalPara("s", std::nullopt, path)->args, (std::vector<std::string>{"--", "s"}));

  escreverExecutavel(bin / "x-terminal-emulator", "");
  EXPECT_EQ(terminalPara("s", std::nullopt, path)->programa, (bin / "x-terminal-emulator").string());
  // A $TERMINAL that is not installed is passed over.
  EXPECT_EQ(terminalPara("s", "nao-ha", path)->programa, (bin / "x-terminal-emulator").string());

  escreverExecutavel(bin / "meu-term", "");
  const auto meu = terminalPara("s", "meu-term", path);
  EXPECT_EQ(meu->programa, (bin / "meu-term").string());
  EXPECT_EQ(meu->args, (std::vector<std::string>{"-e", "s"}));
  // A terminal named by $TERMINAL, whether by bare name or full path, receives "-e" when it has no
  // special form.
  EXPECT_EQ(terminalPara("s", (bin / "xterm").string(), path)->args, (std::vector<std::string>{"-e", "s"}));
  escreverExecutavel(bin / "kitty", "");
  // kitty takes the command with no flag before it.
  EXPECT_EQ(terminalPara("s", "kitty", path)->args, (std::vector<std::string>{"s"}));
}

TEST(ShellDoScript, OnlyAnExecutableAbsolutePathIsKept) {
  teste::PastaTemporaria pasta;
  teste::escrever_arquivo(pasta / "texto", "");
  fs::permissions(pasta / "texto", fs::perms(0644));
  EXPECT_EQ(shellDoScript("/bin/sh"), "/bin/sh");
  // Each of these falls back to /bin/sh: an empty string, a bare name, a missing path, a
  // non-executable file and a directory.
  for (const std::string& s : {std::string(), std::string("sh"), std::string("/nao/existe/zsh"),
                               (pasta / "texto").string(), pasta.caminho().string()})
    EXPECT_EQ(shellDoScript(s), "/bin/sh") << s;
}

TEST(ComandoDaEntrada, FollowsTheDesktopEntryQuotingAndDropsFieldCodes) {
  struct Caso {
    std::string conteudo;
    std::optional<std::vector<std::string>> esperado;
  };
  // The cases follow desktop-entry quoting. Spaces around "=" are accepted, field codes such as %U
  // and %f are removed, and "%%" becomes "%". In the backslash case, four backslashes in the file
  // become one, because string unescaping and quoting each halve them. Only the [Desktop Entry]
  // group is read. A missing Exec, an unclosed quote, or a line left empty once codes are removed
  // yields nullopt.
  const std::vector<Caso> casos{
      {"[Desktop Entry]\nName=V\nExec=varnel %U\n", std::vector<std::string>{"varnel"}},
      {"[Desktop Entry]\nExec = /opt/v/varnel --x=%%f %f\n",
       std::vector<std::string>{"/opt/v/varnel", "--x=%f"}},
      {"[Desktop Entry]\nExec=\"/opt/my app/v\" \"a \\\"b\\\"\" \"\"\n",
       std::vector<std::string>{"/opt/my app/v", "a \"b\"", ""}},
      {"[Desktop Entry]\nExec=\"/opt/a\\\\\\\\b\"\n", std::vector<std::string>{"/opt/a\\b"}},
      {"[Desktop Entry]\nExec=\"/opt/100%% %f\"\n", std::vector<std::string>{"/opt/100% "}},
      {"[Desktop Action novo]\nExec=errado\n[Desktop Entry]\nExec=certo\n",
       std::vector<std::string>{"certo"}},
      {"[Desktop Entry]\nName=sem exec\n", std::nullopt},
      {"[Desktop Entry]\nExec=\"aberto\n", std::nullopt},
      {"[Desktop Entry]\nExec=%u\n", std::nullopt},
  };
  for (const auto& c : casos)
    EXPECT_EQ(comandoDaEntrada(c.conteudo), c.esperado) << c.conteudo;
}

TEST_F(EntregaTest, TheMainApplicationIsOpenedFromItsDesktopEntryInTheDataFolders) {
  // Both data locations point into the temporary folder, so only entries written by this test can
  // be found.
  teste::VariavelTemporaria casa("XDG_DATA_HOME", (pasta / "casa").string());
  teste::VariavelTemporaria dirs("XDG_DATA_DIRS", (pasta / "sistema").string());
  EXPECT_EQ(entradaDoVarnel(), std::nullopt);

  fs::create_directories(pasta / "sistema/applications");
  teste::escrever_arquivo(pasta / "sistema/applications/com.varnel.app.desktop",
                          "[Desktop Entry]\nType=Application\nExec=/usr/bin/varnel %U\n");
  const auto entrada = entradaDoVarnel();
  ASSERT_TRUE(entrada);
  // The %U field code is removed, so the program is launched with no arguments.
  ASSERT_TRUE(abrirEntrada(*entrada, gravar));
  ASSERT_EQ(lancados.size(), 1u);
  EXPECT_EQ(lancados[0].programa, "/usr/bin/varnel");
  EXPECT_TRUE(lancados[0].args.empty());

  // The user's own entry wins over the system's.
  fs::create_directories(pasta / "casa/applications");
  teste::escrever_arquivo(pasta / "casa/applications/com.varnel.app.desktop", "[Desktop Entry]\nExec=meu\n");
  EXPECT_EQ(entradaDoVarnel(), pasta / "casa/applications/com.varnel.app.desktop");
}

}  // namespace
}  // namespace zn::shell
