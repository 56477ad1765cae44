/*
 * Checks the environment readers of zn::plataforma, each run under variables set or unset for one
 * scope by teste::VariavelTemporaria, with a std::nullopt value standing for an unset variable.
 */
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "../../usage/tests/apoio/ambiente.hpp"
#include "zn/plataforma.hpp"

namespace zn::plataforma {
namespace {

using Variavel = teste::VariavelTemporaria;

TEST(Ambiente, PastaHomeIsHomeOrNothing) {
  {
    Variavel home("HOME", "/casa/ana");
    EXPECT_EQ(pasta_home(), std::filesystem::path("/casa/ana"));
  }
  {
    Variavel home("HOME", std::nullopt);
    EXPECT_EQ(pasta_home(), std::nullopt);
  }
}

TEST(Ambiente, ShellPadraoFallsBackOnlyWhenUnsetOrNotUtf8) {
  struct Caso {
    std::optional<std::string> shell;
    std::string esperado;
  };
  // An empty SHELL is valid UTF-8 and is kept; the byte 0xFF can never appear in UTF-8, so that
  // value falls back to zsh just like an unset one.
  const Caso casos[] = {
      {"/usr/bin/fish", "/usr/bin/fish"},
      {"", ""},  // set but empty is still the user's value
      {std::nullopt, "/bin/zsh"},
      {"/bin/\xFFsh", "/bin/zsh"},
  };
  for (const auto& c : casos) {
    Variavel shell("SHELL", c.shell);
    EXPECT_EQ(shell_padrao(), (Comando{c.esperado, {}, {}})) << c.shell.value_or("<unset>");
  }
}

TEST(Ambiente, PathParaFilhoIsCurrentPathOrEmpty) {
  {
    Variavel path("PATH", "/a:/b::/c");
    EXPECT_EQ(path_para_filho(), "/a:/b::/c");
  }
  {
    Variavel path("PATH", std::nullopt);
    EXPECT_EQ(path_para_filho(), "");
  }
}

TEST(Ambiente, ComandoParaExecutavelCopiesArgsAndReplacesInvalidUtf8) {
  const std::vector<std::string> args = {"--print", "a b"};
  EXPECT_EQ(comando_para_executavel("/opt/x/claude", args), (Comando{"/opt/x/claude", args, {}}));
  // The invalid byte 0xFF in the path becomes the three bytes EF BF BD of U+FFFD in the program
  // text.
  EXPECT_EQ(comando_para_executavel("/opt/\xFF/agy", {}), (Comando{"/opt/\xEF\xBF\xBD/agy", {}, {}}));
}

}  // namespace
}  // namespace zn::plataforma
