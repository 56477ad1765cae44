/*
 * Tests for Dominio, a JSON file of typed values, using a temporary folder. They cover typed
 * reads, where a value of another type reads as absent; unknown keys surviving a write; copy and
 * remove; unreadable files set aside on write; and writes that fail or leave no temporary file.
 */
#include "zn/ajustes/dominio.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "../../../../core/usage/tests/apoio/ambiente.hpp"

namespace zn::ajustes {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Textos = std::vector<std::string>;

class DominioTest : public ::testing::Test {
 protected:
  teste::PastaTemporaria pasta;
  // The file sits in a subfolder that does not exist yet, so writes must create it.
  fs::path arquivo = pasta / "config/com.varnel.medidor.json";

  Dominio abrir_com(const std::string& texto) {
    teste::escrever_arquivo(arquivo, texto);
    return Dominio::abrir(arquivo);
  }
  std::vector<std::string> nomes_na_pasta() const {
    std::vector<std::string> r;
    for (const auto& e : fs::directory_iterator(arquivo.parent_path()))
      r.push_back(e.path().filename().string());
    // Sorted so the comparison does not depend on the order in which the directory lists its
    // entries.
    std::sort(r.begin(), r.end());
    return r;
  }
};

TEST_F(DominioTest, ValuesKeepTheirTypeAcrossAWriteAndOtherTypesReadAsAbsent) {
  {
    Dominio d = Dominio::abrir(arquivo);
    EXPECT_FALSE(d.existe());
    d.definirBooleano("b", false);
    d.definirInteiro("i", 7);
    d.definirNumero("d", 80);
    d.definirTextos("l", {"claude", "codex"});
    ASSERT_TRUE(d.gravar().ok());
  }
  const Dominio d = Dominio::abrir(arquivo);
  EXPECT_TRUE(d.existe());
  EXPECT_FALSE(d.erroDeLeitura());

  EXPECT_EQ(d.booleano("b"), false);
  EXPECT_EQ(d.numero("b"), std::nullopt);
  EXPECT_EQ(d.inteiro("b"), std::nullopt);

  EXPECT_EQ(d.inteiro("i"), 7);
  EXPECT_EQ(d.numero("i"), 7.0);  // an integer is a number
  EXPECT_EQ(d.booleano("i"), std::nullopt);

  // A whole double stays a double: it is not an integer.
  EXPECT_EQ(d.numero("d"), 80.0);
  // A double that is whole is still not an integer, so the settings code must read percentages
  // with numero, not inteiro.
  EXPECT_EQ(d.inteiro("d"), std::nullopt);

  EXPECT_EQ(d.textos("l"), (Textos{"claude", "codex"}));
  EXPECT_EQ(d.textos("b"), std::nullopt);
  EXPECT_EQ(d.booleano("ausente"), std::nullopt);
}

TEST_F(DominioTest, ValuesOutsideTheTypesReadAsAbsent) {
  const Dominio d = abrir_com(R"({"misto": ["a", 1], "texto": "7", "grande": 18446744073709551615,
                                  "negativo": -3, "nulo": null, "objeto": {"x": 1}})");
  EXPECT_EQ(d.textos("misto"), std::nullopt);
  EXPECT_EQ(d.inteiro("texto"), std::nullopt);
  EXPECT_EQ(d.numero("texto"), std::nullopt);
  // A value beyond the int64 range saturates at the maximum instead of reading as absent.
  EXPECT_EQ(d.inteiro("grande"), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(d.inteiro("negativo"), -3);
  // A JSON null counts as present for tem even though no typed read returns it.
  EXPECT_TRUE(d.tem("nulo"));
  EXPECT_EQ(d.numero("nulo"), std::nullopt);
  EXPECT_EQ(d.textos("objeto"), std::nullopt);
}

TEST_F(DominioTest, KeysItDoesNotKnowSurviveAWrite) {
  // A mistyped known key is kept verbatim, not dropped or converted on write.
  Dominio d = abrir_com(R"({"outra": {"x": [1, 2]}, "intervaloMin": "dez"})");
  EXPECT_FALSE(d.alterado());
  d.definirInteiro("novo", 1);
  EXPECT_TRUE(d.alterado());
  ASSERT_TRUE(d.gravar().ok());
  EXPECT_FALSE(d.alterado());

  const Json gravado = Json::parse(teste::ler_arquivo(arquivo));
  EXPECT_EQ(gravado, Json::parse(R"({"outra": {"x": [1, 2]}, "intervaloMin": "dez", "novo": 1})"));
}

TEST_F(DominioTest, CopyKeepsTheTypeAndRemoveTellsWhetherThereWasAValue) {
  const Dominio antigo = abrir_com(R"({"intervaloMin": "dez", "pct": 70})");
  Dominio novo = Dominio::abrir(pasta / "novo.json");
  EXPECT_TRUE(novo.copiar(antigo, "intervaloMin"));
  EXPECT_TRUE(novo.copiar(antigo, "pct"));
  // Copying an absent key returns false and creates nothing.
  EXPECT_FALSE(novo.copiar(antigo, "ausente"));
  EXPECT_EQ(novo.inteiro("intervaloMin"), std::nullopt);
  EXPECT_EQ(novo.inteiro("pct"), 70);
  EXPECT_FALSE(novo.tem("ausente"));

  EXPECT_TRUE(novo.remover("pct"));
  EXPECT_FALSE(novo.remover("pct"));
  EXPECT_FALSE(novo.tem("pct"));
}

TEST_F(DominioTest, AnUnreadableFileReadsEmptyAndIsKeptAsideWhenWritten) {
  // Each content is unreadable in its own way: a truncated object, an array at the top level, an
  // empty file, and a number beyond the double range.
  for (const std::string conteudo : {"{\"semanal80.pct\": 70", "[1, 2]", "", "{\"a\": 1e400}"}) {
    SCOPED_TRACE(conteudo);
    // Starting over from an empty folder for each case, so no ".ilegivel" copy from an earlier
    // case is present.
    fs::remove_all(arquivo.parent_path());
    Dominio d = abrir_com(conteudo);
    EXPECT_TRUE(d.existe());
    ASSERT_TRUE(d.erroDeLeitura());
    // The read error names the file's path.
    EXPECT_NE(d.erroDeLeitura()->find(arquivo.string()), std::string::npos) << *d.erroDeLeitura();
    EXPECT_FALSE(d.tem("semanal80.pct"));

    d.definirInteiro("intervaloMin", 10);
    ASSERT_TRUE(d.gravar().ok());
    EXPECT_EQ(teste::ler_arquivo(arquivo.string() + ".ilegivel"), conteudo);
    EXPECT_EQ(Dominio::abrir(arquivo).inteiro("intervaloMin"), 10);
    // A second write does not replace the kept copy with the new file.
    d.definirInteiro("intervaloMin", 11);
    ASSERT_TRUE(d.gravar().ok());
    // Only the first write after opening keeps the unreadable original, so the new file never
    // overwrites the copy.
    EXPECT_EQ(teste::ler_arquivo(arquivo.string() + ".ilegivel"), conteudo);
  }
}

TEST_F(DominioTest, WriteCreatesTheFolderAndLeavesNoTemporaryFile) {
  Dominio d = Dominio::abrir(arquivo);
  d.definirNumero("x", 1.5);
  ASSERT_TRUE(d.gravar().ok());
  d.definirNumero("x", 2.5);
  ASSERT_TRUE(d.gravar().ok());
  // Only the domain file remains after two writes: the temporary file was renamed or removed.
  EXPECT_EQ(nomes_na_pasta(), (std::vector<std::string>{"com.varnel.medidor.json"}));
  EXPECT_EQ(Dominio::abrir(arquivo).numero("x"), 2.5);
}

TEST_F(DominioTest, AFailedWriteIsAnErrorAndLeavesWhatWasThere) {
  // A name so long that the temporary file beside it cannot be created.
  const fs::path longo = pasta / (std::string(250, 'a') + ".json");
  teste::escrever_arquivo(longo, R"({"x": 1})");
  Dominio d = Dominio::abrir(longo);
  d.definirInteiro("x", 2);
  const auto r = d.gravar();
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.erro().texto().find("não consegui gravar"), std::string::npos) << r.erro().texto();
  EXPECT_EQ(teste::ler_arquivo(longo), R"({"x": 1})");
  // A failed write keeps the domain marked as changed, so a later write still tries again.
  EXPECT_TRUE(d.alterado());

  // The folder cannot be created where a file stands.
  teste::escrever_arquivo(pasta / "arquivo", "x");
  // The path runs through a regular file, so the folder cannot be made and that file is left as it
  // was.
  Dominio e = Dominio::abrir(pasta / "arquivo/sub/d.json");
  e.definirInteiro("x", 1);
  EXPECT_FALSE(e.gravar().ok());
  EXPECT_EQ(teste::ler_arquivo(pasta / "arquivo"), "x");
}

}  // namespace
}  // namespace zn::ajustes
