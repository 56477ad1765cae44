// Runs the real zn-usage binary in a temporary home.
#include <gtest/gtest.h>

#include <unistd.h>
#include <fstream>
#include <limits>
#include <sstream>

#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include "rodar.hpp"
#include "zn/store.hpp"
#include "zn/texto.hpp"
#include "zn/usage/alertas.hpp"
#include "zn/usage/medidor.hpp"

namespace zn {
namespace {

using Json = nlohmann::ordered_json;

using teste::Saida;

// Each test gets its own temporary home, PATH pointing only at its bin folder, and an English
// locale. The binary therefore sees only the tools and files the test places there.
class CliTest : public ::testing::Test {
 protected:
  teste::PastaTemporaria pasta;
  std::vector<std::string> env{"HOME=" + pasta.caminho().string(), "PATH=" + (pasta / "bin").string(),
                               "LANG=en_US.UTF-8"};
  // Taken once, when the fixture is built; logs and stored windows are written relative to it.
  std::int64_t agora = agora_do_sistema();

  Saida rodar(std::vector<std::string> args) {
    return teste::rodar_zn_usage(pasta.caminho(), env, std::move(args));
  }

  // Writes one Codex session line whose first window is 12% used and resets in an hour, as the
  // status test checks.
  void log_codex() {
    teste::escrever_arquivo(pasta / ".codex/sessions/2026/12/rollout-x.jsonl",
                            teste::linha_codex(12, agora + 3600, 40, agora + 86400));
  }

  // ordered_json keeps insertion order, so comparing key lists also checks the order of the
  // fields.
  static std::vector<std::string> chaves(const Json& o) {
    std::vector<std::string> r;
    for (const auto& [k, v] : o.items())
      r.push_back(k);
    return r;
  }
};

// The first run reads the log and stores it. With the log deleted, a --cached run must return the
// same lido_em and windows from the database alone. The default database and probe folders must
// also appear under the temporary home.
TEST_F(CliTest, StatusJsonHasTheDocumentedShapeAndTheSecondRunReadsHistory) {
  log_codex();
  const Saida s = rodar({"status", "--json", "--providers", "codex"});
  ASSERT_EQ(s.codigo, 0) << s.err;
  const Json doc = Json::parse(s.out);
  EXPECT_EQ(chaves(doc), (std::vector<std::string>{"agora", "leituras", "icone", "erro_banco"}));
  ASSERT_EQ(doc["leituras"].size(), 1u);
  const Json& l = doc["leituras"][0];
  EXPECT_EQ(chaves(l), (std::vector<std::string>{"provedor", "estado", "versao", "desatualizada", "lido_em",
                                                 "janelas"}));
  EXPECT_EQ(l["provedor"], "codex");
  EXPECT_EQ(l["estado"], "ok");
  EXPECT_TRUE(l["versao"].is_null());
  ASSERT_EQ(l["janelas"].size(), 2u);
  const Json& j = l["janelas"][0];
  EXPECT_EQ(chaves(j), (std::vector<std::string>{"id", "rotulo", "usado_pct", "reinicia_em", "duracao_min",
                                                 "origem", "ritmada", "faixa", "acaba_em"}));
  EXPECT_EQ(j["id"], "5h");
  EXPECT_EQ(j["rotulo"], "Sessão (5 h)");
  EXPECT_EQ(j["usado_pct"], 12.0);
  EXPECT_EQ(j["reinicia_em"], agora + 3600);
  EXPECT_EQ(j["origem"], "oficial");
  EXPECT_EQ(chaves(doc["icone"]), (std::vector<std::string>{"texto", "faixa"}));
  EXPECT_TRUE(doc["erro_banco"].is_null());
  const auto lido_em = l["lido_em"].get<std::int64_t>();
  EXPECT_TRUE(std::filesystem::exists(pasta / ".local/share/com.varnel.app/varnel.db"));
  EXPECT_TRUE(std::filesystem::is_directory(pasta / ".local/share/com.varnel.medidor/sonda"));

  // With the logs gone, anything the second run shows can only come from storage.
  std::filesystem::remove_all(pasta / ".codex");
  const Saida c = rodar({"status", "--cached", "--json", "--providers", "codex"});
  ASSERT_EQ(c.codigo, 0) << c.err;
  const Json d = Json::parse(c.out);
  ASSERT_EQ(d["leituras"].size(), 1u);
  EXPECT_EQ(d["leituras"][0]["lido_em"], lido_em);
  // The stored windows come back as read; pace and exhaustion depend on the
  // moment each run looked, so they are left out of the comparison.
  auto armazenado = [](Json janelas) {
    for (auto& w : janelas) {
      w.erase("ritmada");
      w.erase("acaba_em");
      w.erase("faixa");
    }
    return janelas;
  };
  EXPECT_EQ(armazenado(d["leituras"][0]["janelas"]), armazenado(l["janelas"]));
}

// codex named twice must be read once and keep its first position. Its 85% window must give
// exactly one alert, at the 80 threshold.
TEST_F(CliTest, AProviderNamedTwiceIsReadShownAndAlertedOnce) {
  teste::escrever_arquivo(pasta / ".codex/sessions/2026/12/rollout-x.jsonl",
                          teste::linha_codex(12, agora + 3600, 85, agora + 86400));
  const Saida s = rodar({"status", "--json", "--notify", "--providers", "codex,antigravity,codex"});
  ASSERT_EQ(s.codigo, 0) << s.err;
  const Json doc = Json::parse(s.out);
  std::vector<std::string> provedores;
  for (const auto& l : doc["leituras"])
    provedores.push_back(l["provedor"]);
  EXPECT_EQ(provedores, (std::vector<std::string>{"codex", "antigravity"}));
  ASSERT_EQ(doc["avisos"].size(), 1u) << doc["avisos"].dump();
  EXPECT_EQ(doc["avisos"][0]["limite"], "80");
}

// A provider that failed with nothing stored was never read: the report says
// so, and why, instead of "read 0m ago". A label wider than the column (the
// English group label) widens it for every row.
TEST_F(CliTest, TheReportSaysWhatWasNotReadAndKeepsItsColumnsAligned) {
  // Codex comes from a log and antigravity from rows stored two hours ago. Claude has neither a
  // tool in PATH nor stored data.
  log_codex();
  {
    auto s = Store::open((pasta / ".local/share/com.varnel.app/varnel.db").string());
    ASSERT_TRUE(s.ok());
    // A reset instant long past, as a log may carry: the time left saturates.
    ASSERT_TRUE(s->uso_gravar({{"antigravity", "semanal:Claude e GPT", "Claude e GPT (7 dias)", 15,
                                agora + 86400, 10080, agora - 7200},
                               {"antigravity", "5h", "Sessão (5 h)", 1,
                                std::numeric_limits<std::int64_t>::min(), 300, agora - 7200}})
                    .ok());
  }
  // Claude must be shown as not read, with the reason. Antigravity must show the age of its stored
  // reading and be marked outdated.
  const Saida s = rodar({"status", "--providers", "claude,codex,antigravity"});
  ASSERT_EQ(s.codigo, 0) << s.err;
  EXPECT_NE(s.out.find("Claude \u00b7 not read\n  Claude not found\n"), std::string::npos) << s.out;
  EXPECT_NE(s.out.find("Antigravity \u00b7 read 2h 0m ago \u00b7 outdated\n"), std::string::npos) << s.out;

  // Where each window row's bar starts, in characters.
  std::vector<std::size_t> colunas;
  std::istringstream linhas(s.out);
  for (std::string linha; std::getline(linhas, linha);) {
    // A bar begins at the first full or light shade block. find gives npos when a block is absent,
    // and min keeps the earlier position.
    const std::size_t barra = std::min(linha.find("\u2588"), linha.find("\u2591"));
    if (barra != std::string::npos) colunas.push_back(contar_caracteres(linha.substr(0, barra)));
  }
  // Four window rows, two from codex and two from antigravity, and every bar must start at the
  // same character column.
  ASSERT_EQ(colunas.size(), 4u) << s.out;
  EXPECT_EQ(std::count(colunas.begin(), colunas.end(), colunas[0]), 4) << s.out;
  EXPECT_NE(s.out.find("  Claude and GPT (7 days) 15%"), std::string::npos) << s.out;
  // The 5h window whose reset lies at the int64 minimum must read as a new window rather than
  // overflow.
  EXPECT_NE(s.out.find("Good \u00b7 new window\n"), std::string::npos) << s.out;
}

// Two unusable paths are tried: a file of junk bytes and a path below a regular file. Each run
// must still print the readings and the database error, and report on stderr that it fell back to
// an in-memory database.
TEST_F(CliTest, BrokenDatabaseStillPrintsTheReadingsAndTheError) {
  log_codex();
  teste::escrever_arquivo(pasta / "lixo.db", std::string(2048, 'z'));
  teste::escrever_arquivo(pasta / "arquivo", "a file, not a folder");
  for (const auto& db : {pasta / "lixo.db", pasta / "arquivo/sub/varnel.db"}) {
    const Saida s = rodar({"status", "--providers", "codex", "--db", db.string()});
    EXPECT_EQ(s.codigo, 0) << s.err;
    EXPECT_NE(s.out.find("Session (5 h)"), std::string::npos) << s.out;
    EXPECT_NE(s.out.find("Database: could not open " + db.string() + ": "), std::string::npos) << s.out;
    EXPECT_NE(s.err.find("usando banco em memória"), std::string::npos) << s.err;
  }
  // The junk file must come out byte for byte unchanged.
  EXPECT_EQ(teste::ler_arquivo(pasta / "lixo.db"), std::string(2048, 'z'));
}

// Four usage errors: no arguments, an unknown provider, a non-numeric interval and an unknown
// command. Each must give exit code 2 and exactly one stderr line starting "zn-usage: ".
TEST_F(CliTest, BadUsageIsOneLineAndExitCodeTwo) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {}, {"status", "--providers", "claude,gemini"}, {"status", "--interval", "x"}, {"frobnicate"}}) {
    const Saida s = rodar(args);
    EXPECT_EQ(s.codigo, 2);
    EXPECT_EQ(std::count(s.err.begin(), s.err.end(), '\n'), 1) << s.err;
    EXPECT_EQ(s.err.rfind("zn-usage: ", 0), 0u) << s.err;
  }
  EXPECT_EQ(rodar({"--help"}).codigo, 0);
  EXPECT_EQ(rodar({"--version"}).out.rfind("zn-usage ", 0), 0u);
}

// The former file is used while it is the only one, the current path wins once it exists, and
// XDG_DATA_HOME then moves the lookup.
TEST_F(CliTest, DefaultDatabaseFollowsXdgAndTheFormerFile) {
  const auto gravar = [&](const std::filesystem::path& db, double pct) {
    auto s = Store::open(db.string());
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(s->uso_gravar({{"antigravity", "semanal", "7 dias", pct, std::nullopt, 10080, agora}}).ok());
  };
  auto pct_mostrado = [&]() {
    const Saida s = rodar({"status", "--cached", "--json", "--providers", "antigravity"});
    const Json d = Json::parse(s.out);
    // -1 stands for "nothing read", so an empty result fails the comparison instead of indexing an
    // empty array.
    return d["leituras"].empty() ? -1.0 : d["leituras"][0]["janelas"][0]["usado_pct"].get<double>();
  };
  gravar(pasta / ".local/share/com.zendrol.app/zendrol.db", 11);
  EXPECT_EQ(pct_mostrado(), 11) << "only the former file exists";
  gravar(pasta / ".local/share/com.varnel.app/varnel.db", 22);
  EXPECT_EQ(pct_mostrado(), 22) << "the current file wins once it exists";
  env.push_back("XDG_DATA_HOME=" + (pasta / "xdg").string());
  gravar(pasta / "xdg/com.varnel.app/varnel.db", 33);
  EXPECT_EQ(pct_mostrado(), 33);
}

// English comes from LANG at first; Portuguese must follow once the app_state settings hold idioma
// pt.
TEST_F(CliTest, LanguageFollowsTheMainApplicationsSetting) {
  const auto db = pasta / "varnel.db";
  ASSERT_TRUE(Store::open(db.string()).ok());
  EXPECT_NE(rodar({"status", "--cached", "--db", db.string()}).out.find("Icon:"), std::string::npos);
  // The main application saves its settings as JSON in app_state.
  sqlite3* raw = nullptr;
  // Opens the file directly because the app_state table already exists from the Store::open call
  // above.
  ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, "INSERT INTO app_state (key, value) VALUES ('settings', '{\"idioma\":\"pt\"}')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);
  EXPECT_NE(rodar({"status", "--cached", "--db", db.string()}).out.find("Ícone:"), std::string::npos);
}

// A fake tool linked as claude and agy in ~/.local/bin must be found although PATH lacks that
// folder. Each start is logged as "inicio <pid>", so the test can check each process afterwards.
TEST_F(CliTest, ReadsTheToolsInstalledInTheHomeFolderAndLeavesNoProcessBehind) {
  for (const char* nome : {"claude", "agy"}) {
    std::filesystem::create_directories(pasta / ".local/bin");
    std::filesystem::create_symlink(ZN_FERRAMENTA_FALSA, pasta / ".local/bin" / nome);
  }
  env.push_back("ZN_FALSO_LOG=" + (pasta / "log").string());
  const Saida s = rodar({"status", "--json", "--providers", "claude,antigravity"});
  ASSERT_EQ(s.codigo, 0) << s.err;
  const Json doc = Json::parse(s.out);
  ASSERT_EQ(doc["leituras"].size(), 2u);
  for (const auto& l : doc["leituras"]) {
    EXPECT_EQ(l["estado"], "ok") << l.dump();
    EXPECT_FALSE(l["janelas"].empty());
  }
  EXPECT_EQ(doc["leituras"][0]["janelas"][0]["id"], "5h");
  EXPECT_EQ(doc["leituras"][1]["janelas"][0]["id"], "semanal:claude-gpt");
  EXPECT_EQ(doc["leituras"][1]["janelas"][0]["usado_pct"], 15.0);

  // Both tools were started once and are gone now.
  std::ifstream log(pasta / "log");
  int inicios = 0;
  for (std::string linha; std::getline(log, linha);) {
    if (linha.rfind("inicio ", 0) != 0) continue;
    ++inicios;
    // substr(7) drops "inicio ", leaving the pid.
    const std::string stat = teste::ler_arquivo("/proc/" + linha.substr(7) + "/stat");
    // An empty stat means the process is gone. ") Z" is the zombie state, which follows the
    // command name in /proc/<pid>/stat.
    EXPECT_TRUE(stat.empty() || stat.find(") Z") != std::string::npos) << "still running: " << stat;
  }
  EXPECT_EQ(inicios, 2);
}

// Thresholds come from the config file under XDG_CONFIG_HOME. A saved 90 suppresses the alert at
// 85, switched-off thresholds suppress it too, and 84 lets it fire at the 80 threshold.
TEST_F(CliTest, NotifyUsesTheThresholdsTheShellSaved) {
  const auto db = pasta / "varnel.db";
  {
    auto s = Store::open(db.string());
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(s->uso_gravar({{"codex", "semanal", "7 dias", 85, agora + 86400, 10080, agora}}).ok());
  }
  env.push_back("XDG_CONFIG_HOME=" + (pasta / "config").string());
  const auto avisos = [&](const std::string& ajustes) {
    teste::escrever_arquivo(pasta / "config/com.varnel.medidor.json", ajustes);
    const Saida s =
        rodar({"status", "--cached", "--notify", "--json", "--providers", "codex", "--db", db.string()});
    EXPECT_EQ(s.codigo, 0) << s.err;
    return Json::parse(s.out)["avisos"];
  };
  // The shell's default of 80 would alert at 85; the saved 90 does not.
  EXPECT_TRUE(avisos(R"({"semanal80.pct": 90.0, "semanal95.pct": 95.0})").empty());
  // Switched off: absent, not 0.
  EXPECT_TRUE(avisos(R"({"semanal80.ligado": false, "semanal95.ligado": false})").empty());
  const Json a = avisos(R"({"semanal80.pct": 84.0})");
  ASSERT_EQ(a.size(), 1u) << a;
  EXPECT_EQ(a[0]["limite"], "80");
}

}  // namespace
}  // namespace zn
