// The probe folder unusable while the meter runs: the tool cannot be started
// there, or its files cannot be written. Root passes permission bits, so the
// folder is made unusable by what stands at its path instead.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ferramenta.hpp"

namespace zn {
namespace {

namespace fs = std::filesystem;

class FalhasSondaTest : public teste::MedidorComFerramenta {
 protected:
  void SetUp() override { instalar("claude"); }
  std::shared_ptr<Medidor> medidor() { return MedidorComFerramenta::medidor({Provedor::claude}); }
};

// A folder the tool cannot run in is a failed start, reported for that
// refresh only: the tool is there, and the next refresh tries again.
TEST_F(FalhasSondaTest, FolderThatCannotBeMadeFailsTheStartOnly) {
  struct Caso {
    const char* nome;
    void (*estragar)(const fs::path& sonda, const fs::path& pasta);
  };
  const Caso casos[] = {
      {"a file in its place",
       [](const fs::path& s, const fs::path&) { teste::escrever_arquivo(s, "not a folder"); }},
      // mkdir stops at the link and chdir finds nothing behind it, as for a
      // user who may not create the folder.
      {"a link to nowhere",
       [](const fs::path& s, const fs::path& p) { fs::create_symlink(p / "nada/sonda", s); }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    fs::remove_all(sonda);
    c.estragar(sonda, pasta.caminho());
    const auto m = medidor();
    const auto lidas = m->atualizar();
    ASSERT_EQ(lidas.size(), 1u);
    EXPECT_EQ(lidas[0].estado, EstadoLeitura::tempoEsgotado());
    EXPECT_TRUE(lidas[0].desatualizada);
    EXPECT_EQ(inicios(), 0);

    fs::remove(sonda);
    const auto depois = m->atualizar();
    EXPECT_EQ(depois[0].estado, EstadoLeitura::ok()) << "tried again without new preferences";
    EXPECT_EQ(depois[0].janelas.size(), 3u);
    m->encerrar();
    fs::remove(pasta / "log");
  }
}

// The pid file and the screen dump cannot be written (folders stand at
// their names): the readings go on and are reported as usual.
TEST_F(FalhasSondaTest, FilesThatCannotBeWrittenAreLeftOut) {
  fs::create_directories(sonda / "claude.pid");
  fs::create_directories(sonda / "ultima-tela-claude.txt.tmp");
  const auto m = medidor();
  EXPECT_EQ(m->atualizar()[0].estado, EstadoLeitura::ok());
  EXPECT_EQ(inicios(), 1);
  m->encerrar();

  teste::VariavelTemporaria tela("ZN_FALSO_TELA", "quebrada");
  const auto outro = medidor();
  EXPECT_EQ(outro->atualizar()[0].estado.caso, EstadoLeitura::Caso::telaDesconhecida);
  EXPECT_FALSE(fs::exists(sonda / "ultima-tela-claude.txt"));
  EXPECT_TRUE(fs::is_directory(sonda / "claude.pid"));
  outro->encerrar();
}

}  // namespace
}  // namespace zn
