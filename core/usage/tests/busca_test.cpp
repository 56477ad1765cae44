/*
 * Tests how a provider's program is found. pastas_de_busca builds the search list from PATH
 * followed by fixed folders. achar scans a given list for the first regular file with a name,
 * localizar and programa search that list for a provider, and expandir resolves a leading tilde
 * against HOME. The Busca fixture gives each test a fresh root holding a home folder and two PATH
 * folders. Its VariavelTemporaria members unset HOME and PATH when built, SetUp points them into
 * the root, and their destructors put the machine's values back after each test.
 */
#include "zn/usage/busca.hpp"
#include "apoio/ambiente.hpp"

#include <stdlib.h>

#include <fstream>

#include <gtest/gtest.h>

namespace zn {
namespace {

namespace fs = std::filesystem;

using Variavel = teste::VariavelTemporaria;

// A temporary HOME and two temporary PATH folders ("usr_bin" first, then
// "homebrew"), so that the search never sees the machine's own tools.
class Busca : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string modelo = (fs::temp_directory_path() / "zn-busca-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in place, hence the mutable buffer; if it fails, the
    // test stops before raiz_ is ever used.
    ASSERT_NE(mkdtemp(modelo.data()), nullptr);
    raiz_ = modelo;
    casa_ = raiz_ / "home";
    fs::create_directories(casa_);
    home_.definir(casa_.string());
    // usr_bin comes before homebrew so the tests can show that PATH order decides between two
    // copies of a program.
    path_.definir((raiz_ / "usr_bin").string() + ":" + (raiz_ / "homebrew").string());
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    fs::remove_all(raiz_, ec);
  }

  fs::path arquivo(const fs::path& p, fs::perms bits = fs::perms::owner_all) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "#!/bin/sh\n";
    // The bits replace the file's permissions, so passing owner_read alone gives a file that
    // cannot be run.
    fs::permissions(p, bits);
    return p;
  }

  fs::path raiz_, casa_;
  Variavel home_{"HOME", std::nullopt};
  Variavel path_{"PATH", std::nullopt};
};

TEST_F(Busca, PastasDeBuscaKeepsPathOrderAndEmptyEntriesThenFixedFolders) {
  path_.definir("/x::/y");
  // The empty entry between the two colons is kept as an empty path, not dropped, and the four
  // fixed folders always follow PATH.
  const std::vector<fs::path> esperado = {
      "/x", "", "/y", casa_ / ".local/bin", casa_ / ".claude/local", "/opt/homebrew/bin", "/usr/local/bin"};
  EXPECT_EQ(pastas_de_busca(), esperado);

  const std::vector<fs::path> fixas = {casa_ / ".local/bin", casa_ / ".claude/local", "/opt/homebrew/bin",
                                       "/usr/local/bin"};
  path_.definir(std::nullopt);
  EXPECT_EQ(pastas_de_busca(), fixas);
  path_.definir("/x:/\xFF");  // not valid UTF-8: the whole PATH is left out
  EXPECT_EQ(pastas_de_busca(), fixas);

  home_.definir(std::nullopt);
  path_.definir("/x");
  // Without HOME the two home folders stay as bare relative paths.
  const std::vector<fs::path> sem_casa = {"/x", ".local/bin", ".claude/local", "/opt/homebrew/bin",
                                          "/usr/local/bin"};
  EXPECT_EQ(pastas_de_busca(), sem_casa);
}

TEST_F(Busca, LocalizarPrefersPathThenHomeFoldersAndFallsBackToTheName) {
  // A copy found only in a home folder is used, but a copy in any PATH folder wins over it, and
  // the earlier PATH folder wins over the later one.
  const fs::path local = arquivo(casa_ / ".local/bin/claude");
  EXPECT_EQ(localizar("claude"), local.string());

  const fs::path segunda = arquivo(raiz_ / "homebrew/claude");
  EXPECT_EQ(localizar("claude"), segunda.string());
  const fs::path primeira = arquivo(raiz_ / "usr_bin/claude");
  EXPECT_EQ(localizar("claude"), primeira.string());
  EXPECT_EQ(programa(Provedor::claude), primeira.string());

  // With nothing found, localizar hands back the bare name while programa gives nullopt;
  // antigravity's program is looked for under the name agy.
  EXPECT_EQ(localizar("agy"), "agy");
  EXPECT_EQ(programa(Provedor::antigravity), std::nullopt);
  arquivo(casa_ / ".claude/local/agy");
  EXPECT_EQ(programa(Provedor::antigravity), (casa_ / ".claude/local/agy").string());

  // Codex is read from its logs and never looked for, even when present.
  arquivo(raiz_ / "usr_bin/codex");
  EXPECT_EQ(programa_nome(Provedor::codex), std::nullopt);
  EXPECT_EQ(programa(Provedor::codex), std::nullopt);
}

TEST_F(Busca, AcharTakesTheFirstRegularFileWithoutPermissionTest) {
  const fs::path a = raiz_ / "a", b = raiz_ / "b", c = raiz_ / "c", d = raiz_ / "d";
  fs::create_directories(a / "claude");  // a directory is not the program
  fs::create_directories(b);
  fs::create_symlink(raiz_ / "nao-existe", b / "claude");  // dangling link
  const fs::path dados = arquivo(c / "claude", fs::perms::owner_read);
  arquivo(raiz_ / "alvo/claude");
  fs::create_directories(d);
  fs::create_symlink(raiz_ / "alvo/claude", d / "claude");

  // The directory in a and the dangling link in b are skipped, and c's file counts though it is
  // only readable. Swapping c and d shows that list order decides and that d's link path, not its
  // target, comes back.
  EXPECT_EQ(achar("claude", {a, b, c, d}), dados.string());
  EXPECT_EQ(achar("claude", {a, b, d, c}), (d / "claude").string());  // links are followed
  EXPECT_EQ(achar("claude", {a, b}), std::nullopt);
  EXPECT_EQ(achar("claude", {}), std::nullopt);

  // The path comes back as text with invalid UTF-8 replaced.
  const fs::path estranha = raiz_ / "pasta\xFF";
  arquivo(estranha / "claude");
  EXPECT_EQ(achar("claude", {estranha}), (raiz_ / "pasta\xEF\xBF\xBD/claude").string());
}

TEST_F(Busca, AcharWithAnEmptyFolderLooksInTheCurrentFolder) {
  arquivo(raiz_ / "claude");
  const fs::path antes = fs::current_path();
  fs::current_path(raiz_);
  // An empty folder entry stands for the current folder, and the result is the bare name joined to
  // it.
  const auto achado = achar("claude", {"", casa_});
  // The folder is restored before checking, so TearDown never removes the folder the process
  // stands in.
  fs::current_path(antes);
  EXPECT_EQ(achado, "claude");
}

TEST_F(Busca, Expandir) {
  struct Caso {
    std::string entrada;
    fs::path esperado;
  };
  const Caso casos[] = {
      {"~", casa_}, {"~/x/y", casa_ / "x/y"}, {"~/.codex/sessions", casa_ / ".codex/sessions"},
      {"~x", "~x"}, {"/a/~/b", "/a/~/b"},     {"$HOME/x", "$HOME/x"},
      {"", ""},
  };
  // Only a lone ~ or a ~/ prefix is expanded; ~x, a tilde inside the path, $HOME and the empty
  // string come back unchanged.
  for (const auto& c : casos)
    EXPECT_EQ(expandir(c.entrada), c.esperado) << c.entrada;

  home_.definir(std::nullopt);
  // With HOME unset, ~ becomes the empty path and a ~/ prefix leaves a relative path.
  EXPECT_EQ(expandir("~"), fs::path());
  EXPECT_EQ(expandir("~/.codex/sessions"), fs::path(".codex/sessions"));
}

}  // namespace
}  // namespace zn
