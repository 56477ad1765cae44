/*
 * Tests resolver_executavel on files made in a fresh temporary folder per test: the order in which
 * a PATH-style list is searched, which files count as executable, and how names holding a slash
 * skip the list and resolve against the current folder, which PastaAtual switches.
 */
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "zn/plataforma.hpp"

namespace zn::plataforma {
namespace {

namespace fs = std::filesystem;

// Moves into a folder for the life of the object.
class PastaAtual {
 public:
  // The old folder is saved before moving, and the destructor uses the error_code overload so
  // restoring it can never throw.
  explicit PastaAtual(const fs::path& p) : antes_(fs::current_path()) { fs::current_path(p); }
  ~PastaAtual() {
    std::error_code ec;
    fs::current_path(antes_, ec);
  }
  PastaAtual(const PastaAtual&) = delete;
  PastaAtual& operator=(const PastaAtual&) = delete;

 private:
  fs::path antes_;
};

class Executavel : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string modelo = (fs::temp_directory_path() / "zn-exec-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so the edited buffer becomes raiz_.
    ASSERT_NE(mkdtemp(modelo.data()), nullptr);
    raiz_ = modelo;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(raiz_, ec);
  }

  // A file at raiz_/rel with the given permission bits.
  fs::path arquivo(const std::string& rel, fs::perms bits) {
    const fs::path p = raiz_ / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "#!/bin/sh\n";
    fs::permissions(p, bits);
    return p;
  }

  fs::path raiz_;
};

TEST_F(Executavel, SearchesFoldersInOrderForARegularFileWithAnyExecuteBit) {
  using fs::perms;
  arquivo("leitura/tool", perms::owner_read | perms::owner_write);  // no execute bit
  fs::create_directories(raiz_ / "pasta/tool");                     // a directory, even if searchable
  arquivo("grupo/tool", perms::owner_read | perms::group_exec);
  arquivo("outros/tool", perms::owner_read | perms::others_exec);
  arquivo("dono/tool", perms::owner_all);
  fs::create_symlink(raiz_ / "dono/tool", raiz_ / "ligacao");
  const auto d = [&](const char* pasta) { return (raiz_ / pasta).string(); };

  struct Caso {
    std::string path;
    std::optional<fs::path> esperado;
  };
  // In the first case leitura/tool has no execute bit and pasta/tool is a folder, so grupo/tool
  // wins; in the second, outros comes first in the list and wins over dono.
  const Caso casos[] = {
      {d("leitura") + ":" + d("pasta") + ":" + d("grupo"), raiz_ / "grupo/tool"},
      {d("outros") + ":" + d("dono"), raiz_ / "outros/tool"},
      {d("leitura") + ":" + d("pasta"), std::nullopt},
      {d("nada") + "::" + d("dono"), raiz_ / "dono/tool"},
      {"", std::nullopt},
  };
  for (const auto& c : casos)
    EXPECT_EQ(resolver_executavel("tool", c.path), c.esperado) << c.path;

  // Links are followed to the file they name.
  EXPECT_EQ(resolver_executavel("ligacao", d("")), raiz_ / "ligacao");
}

TEST_F(Executavel, NameWithSlashIsAPathAndIgnoresTheSearchList) {
  using fs::perms;
  const fs::path exe = arquivo("bin/tool", perms::owner_all);
  arquivo("bin/dados", perms::owner_read);
  const std::string path = (raiz_ / "bin").string();

  EXPECT_EQ(resolver_executavel(exe.string(), ""), exe);
  EXPECT_EQ(resolver_executavel((raiz_ / "bin/dados").string(), path), std::nullopt);
  // A folder is never an executable, even when it is named by a path.
  EXPECT_EQ(resolver_executavel((raiz_ / "bin").string(), path), std::nullopt);

  // "./tool" is relative to the current folder only, never to the list.
  {
    PastaAtual aqui(raiz_);
    // From raiz_ there is no ./tool, and the list holding bin is not consulted.
    EXPECT_EQ(resolver_executavel("./tool", path), std::nullopt);
    EXPECT_EQ(resolver_executavel("bin/tool", ""), fs::path("bin/tool"));
    // An empty entry of the list is the current folder too.
    EXPECT_EQ(resolver_executavel("tool", "/nao/existe::"), std::nullopt);
  }
  {
    PastaAtual aqui(raiz_ / "bin");
    EXPECT_EQ(resolver_executavel("./tool", ""), fs::path("./tool"));
    // Here the trailing empty entry is the current folder bin, so the bare name comes back as it
    // was given.
    EXPECT_EQ(resolver_executavel("tool", "/nao/existe:"), fs::path("tool"));
  }
}

}  // namespace
}  // namespace zn::plataforma
