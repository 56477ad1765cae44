#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "zn/plataforma.hpp"

namespace zn::plataforma {
namespace {

// Sets (or, with nullopt, removes) one environment variable for the life of
// the object and puts the old value back afterwards.
class Variavel {
 public:
  Variavel(const char* nome, const std::optional<std::string>& valor) : nome_(nome) {
    if (const char* v = std::getenv(nome)) antigo_ = v;
    definir(valor);
  }
  ~Variavel() { definir(antigo_); }
  Variavel(const Variavel&) = delete;
  Variavel& operator=(const Variavel&) = delete;

 private:
  void definir(const std::optional<std::string>& v) {
    if (v) {
      setenv(nome_, v->c_str(), 1);
    } else {
      unsetenv(nome_);
    }
  }
  const char* nome_;
  std::optional<std::string> antigo_;
};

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
  EXPECT_EQ(comando_para_executavel("/opt/\xFF/agy", {}), (Comando{"/opt/\xEF\xBF\xBD/agy", {}, {}}));
}

}  // namespace
}  // namespace zn::plataforma
