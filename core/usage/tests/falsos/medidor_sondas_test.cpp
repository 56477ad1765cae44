// The meter reading Claude and Antigravity through stand-in tools.
#include <gtest/gtest.h>

#include <fstream>

#include "../apoio/ambiente.hpp"
#include "ferramenta.hpp"
#include "zn/store.hpp"
#include "zn/usage/medidor.hpp"

namespace zn {
namespace {

using MedidorSondasTest = teste::MedidorComFerramenta;

// The first refresh finds no tool in the home and marks Claude as not installed. A tool installed
// after that is not looked for again, so no start is logged, until definir_prefs clears the mark.
TEST_F(MedidorSondasTest, MissingToolIsMarkedUntilThePreferencesAreSetAgain) {
  const auto m = medidor({Provedor::claude});
  EXPECT_EQ(m->atualizar()[0].estado, EstadoLeitura::naoInstalado());
  instalar("claude");
  EXPECT_EQ(m->atualizar()[0].estado, EstadoLeitura::naoInstalado()) << "not tried again";
  EXPECT_EQ(inicios(), 0);

  // These are the same preferences the meter was built with. Setting them again, even unchanged,
  // is what makes the meter look for the tool once more.
  Prefs p;
  p.intervalo_min = 5;
  p.provedores = {Provedor::claude};
  m->definir_prefs(p);
  const auto l = m->atualizar();
  EXPECT_EQ(inicios(), 1);
  ASSERT_EQ(l[0].estado, EstadoLeitura::ok());
  ASSERT_EQ(l[0].janelas.size(), 3u);
  EXPECT_EQ(l[0].janelas[0].id, "5h");
  EXPECT_EQ(l[0].janelas[0].usado_pct, 15);
  EXPECT_EQ(l[0].janelas[2].id, "semanal:opus");
  m->encerrar();
}

// Installed while the meter runs into a folder the meter looks in besides
// PATH: the tool is looked for again when the mark is cleared.
TEST_F(MedidorSondasTest, AToolInstalledOffThePathIsFoundOnceThePreferencesAreSetAgain) {
  const auto m = medidor({Provedor::claude});
  EXPECT_EQ(m->atualizar()[0].estado, EstadoLeitura::naoInstalado());
  // ".local/bin" is not on the PATH the fixture sets, so only the meter's own search of that
  // folder can find the tool there.
  instalar("claude", ".local/bin");
  Prefs p;
  p.intervalo_min = 5;
  p.provedores = {Provedor::claude};
  m->definir_prefs(p);
  const auto l = m->atualizar();
  EXPECT_EQ(l[0].estado, EstadoLeitura::ok());
  EXPECT_EQ(inicios(), 1);
  m->encerrar();
}

TEST_F(MedidorSondasTest, UnreadableScreensAreDumpedForDiagnosis) {
  instalar("claude");
  instalar("agy");
  struct Caso {
    const char* tela;
    std::vector<Provedor> provedores;
    const char* arquivo;
  };
  // "quebrada" shows a screen that no parser knows, for both tools. "parcial" shows figures under
  // an unknown header, and its dump goes to a file with the "-parcial" suffix.
  const Caso casos[] = {
      {"quebrada", {Provedor::claude, Provedor::antigravity}, "ultima-tela-claude.txt"},
      {"parcial", {Provedor::claude}, "ultima-tela-claude-parcial.txt"},
  };
  for (const auto& c : casos) {
    // The screen override lasts for one case only, and each case gets a fresh meter.
    teste::VariavelTemporaria tela("ZN_FALSO_TELA", c.tela);
    const auto m = medidor(c.provedores);
    for (const Leitura& l : m->atualizar()) {
      EXPECT_EQ(l.estado.caso, EstadoLeitura::Caso::telaDesconhecida);
      EXPECT_TRUE(l.desatualizada);
    }
    const std::string dump = teste::ler_arquivo(sonda / c.arquivo);
    // The dump keeps the screen's text: "Something went wrong" for the broken screen, and the "%
    // used" figure for the partial one.
    EXPECT_NE(dump.find(std::string(c.tela) == "quebrada" ? "Something went wrong" : "% used"),
              std::string::npos);
    m->encerrar();
  }
  // Only the first case reads Antigravity, so its dump must still be there after both cases.
  EXPECT_TRUE(std::filesystem::exists(sonda / "ultima-tela-antigravity.txt"));
}

TEST_F(MedidorSondasTest, StoredPerModelWeeklyWindowsStayUntilTheyReset) {
  instalar("claude");
  const std::int64_t agora = agora_do_sistema();
  {
    auto s = Store::open(db);
    ASSERT_TRUE(s.ok());
    // The Sonnet row is stored with a time one hour ahead and the Haiku row with a time one second
    // past, both written a minute ago.
    ASSERT_TRUE(
        s->uso_gravar({{"claude", "semanal:sonnet", "Sonnet (7 dias)", 30, agora + 3600, 10080, agora - 60},
                       {"claude", "semanal:haiku", "Haiku (7 dias)", 5, agora - 1, 10080, agora - 60}})
            .ok());
  }
  const auto m = medidor({Provedor::claude});
  const auto l = m->atualizar();
  ASSERT_EQ(l[0].estado, EstadoLeitura::ok());
  std::vector<std::string> ids;
  for (const Janela& j : l[0].janelas)
    ids.push_back(j.id);
  // The screen gives the first three windows. Stored Sonnet is kept because its time has not
  // passed, while Haiku, already past, is dropped.
  EXPECT_EQ(ids, (std::vector<std::string>{"5h", "semanal", "semanal:opus", "semanal:sonnet"}));
  m->encerrar();
}

// The Claude tool starts only once the Antigravity tool has started: read one
// after the other, Claude would wait for a tool not yet started and hang
// until its time-out; read at once, both answer.
TEST_F(MedidorSondasTest, ProvidersOfARefreshAreReadAtOnceInPreferenceOrder) {
  instalar("agy");
  std::filesystem::create_directories(pasta / "real");
  std::filesystem::create_symlink(ZN_FERRAMENTA_FALSA, pasta / "real" / "claude");
  const auto marca = pasta / "agy-comecou";
  // The wrapper checks for the marker every 0.05 s, up to 200 times (about 10 s), and then runs
  // the real tool. If the marker never appears, the tool runs mute and never answers.
  teste::escrever_arquivo(pasta / "bin" / "claude",
                          "#!/bin/sh\n"
                          "for i in $(seq 200); do [ -e '" +
                              marca.string() + "' ] && exec '" + (pasta / "real" / "claude").string() +
                              "'; sleep 0.05; done\n"
                              "ZN_FALSO_MODO=mudo exec '" +
                              (pasta / "real" / "claude").string() + "'\n");
  std::filesystem::permissions(pasta / "bin" / "claude", std::filesystem::perms::owner_all);
  std::filesystem::rename(pasta / "bin" / "agy", pasta / "real" / "agy");
  // The Antigravity wrapper creates the marker before it runs the real tool, which releases the
  // Claude wrapper.
  teste::escrever_arquivo(pasta / "bin" / "agy", "#!/bin/sh\ntouch '" + marca.string() + "'\nexec '" +
                                                     (pasta / "real" / "agy").string() + "'\n");
  std::filesystem::permissions(pasta / "bin" / "agy", std::filesystem::perms::owner_all);
  const std::int64_t agora = agora_do_sistema();
  // Codex is read from this session file, with no tool started, and the line gives two windows.
  teste::escrever_arquivo(pasta / ".codex/sessions/rollout-a.jsonl",
                          teste::linha_codex(10, agora + 3600, 20, agora + 86400));

  // Results come back in preference order, whatever order the tools finish in.
  const auto m = medidor({Provedor::claude, Provedor::codex, Provedor::antigravity});
  const auto l = m->atualizar();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0].provedor, Provedor::claude);
  EXPECT_EQ(l[0].estado, EstadoLeitura::ok());
  EXPECT_EQ(l[1].provedor, Provedor::codex);
  EXPECT_EQ(l[1].janelas.size(), 2u);
  EXPECT_EQ(l[2].provedor, Provedor::antigravity);
  EXPECT_EQ(l[2].estado, EstadoLeitura::ok());
  m->encerrar();
}

}  // namespace
}  // namespace zn
