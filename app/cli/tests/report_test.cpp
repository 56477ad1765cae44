// zn-usage report, run as a real process in a temporary home.
#include <gtest/gtest.h>

#include <ctime>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "rodar.hpp"
#include "zn/store.hpp"
#include "zn/usage/medidor.hpp"

namespace zn {
namespace {

using Json = nlohmann::ordered_json;
using teste::Saida;

// Keys in document order; with ordered_json that is the order the output wrote them in, so tests
// compare key order too.
std::vector<std::string> chaves(const Json& o) {
  std::vector<std::string> r;
  for (const auto& [k, v] : o.items())
    r.push_back(k);
  return r;
}

// rodar appends --db, so every run of a test reads and writes the fixture's own database.
class Report : public ::testing::Test {
 protected:
  teste::PastaTemporaria pasta;
  std::string db = (pasta / "varnel.db").string();
  std::vector<std::string> env{"HOME=" + pasta.caminho().string(), "PATH=/nonexistent", "LANG=en_US.UTF-8"};

  Saida rodar(std::vector<std::string> args, bool terminal = false) {
    args.insert(args.end(), {"--db", db});
    return teste::rodar_zn_usage(pasta.caminho(), env, std::move(args), terminal);
  }

  // Two days in UTC: a date-suffixed model priced through its base name
  // (claude-sonnet-5: $2 in, $10 out, $2.5 cache write, $0.2 cache read per
  // million) and a model with no price.
  //   2026-03-01  claude  claude-sonnet-5-20260101  in 1,000,000 out 100,000 cw 200,000 cr 5,000,000
  //               = 6,300,000 tokens, 2 + 1 + 0.5 + 1 = $4.50
  //   2026-03-02  codex   mystery-model             in 7,000 out 700 = 7,700 tokens, no price
  void tabela() {
    // The rows go straight into the database. Timestamps are in milliseconds and fall on the two
    // days above. The four counts after the folder are input, output, cache read, cache write:
    // 1,000,000, 100,000, 5,000,000, 200,000 become "Cache read 5,000,000" and "Cache write
    // 200,000" in the table.
    auto banco = Store::open(db);
    ASSERT_TRUE(banco.ok());
    ASSERT_TRUE(banco
                    ->tokens_gravar({{"a", "claude", "claude", "claude-sonnet-5-20260101", "/p/a",
                                      1772366400000, 1000000, 100000, 5000000, 200000, std::nullopt},
                                     {"b", "codex", "codex", "mystery-model", "/p/b", 1772452800000, 7000,
                                      700, 0, 0, std::nullopt}},
                                    {})
                    .ok());
  }
};

// The layout people read: aligned columns, grouped thousands, "—" and the
// list of models without a price under the table.
TEST_F(Report, DailyTableWithTotalsAndTheUnpricedModels) {
  // --cached reads only what tabela stored and ingests no logs.
  tabela();
  const Saida s = rodar({"report", "--cached", "--tz", "UTC"});
  ASSERT_EQ(s.codigo, 0) << s.err;
  std::string linha;
  // The rule is 115 box-drawing characters, one per column of the header line.
  for (int i = 0; i < 115; ++i)
    linha += "\u2500";
  // The unpriced model shows "—" as its cost. The total keeps $4.50 from the priced row and gains
  // "+", because mystery-model's 7,700 tokens are left out of it.
  EXPECT_EQ(
      s.out,
      "Day         Providers      Models                        Input   Output  Cache write  Cache read      "
      "Total    Cost\n" +
          linha +
          "\n"
          "2026-03-01  Claude         claude-sonnet-5-20260101  1,000,000  100,000      200,000   5,000,000  "
          "6,300,000   $4.50\n"
          "2026-03-02  Codex          mystery-model                 7,000      700            0           0  "
          "    "
          "7,700       \u2014\n" +
          linha +
          "\n"
          "Total       Claude, Codex                            1,007,000  100,700      200,000   5,000,000  "
          "6,307,700  $4.50+\n"
          "no price for: mystery-model\n"
          "costs marked + leave out those models' tokens\n");
  EXPECT_EQ(s.err, "");
}

TEST_F(Report, NarrowTerminalsLoseTheCacheColumnsFirst) {
  tabela();
  // At 80 columns the cache columns are dropped but Models stays. Monthly grouping puts both days
  // in one 2026-03 row with both providers.
  env.push_back("COLUMNS=80");
  const Saida s = rodar({"report", "monthly", "--cached", "--tz", "UTC"});
  ASSERT_EQ(s.codigo, 0) << s.err;
  EXPECT_EQ(s.out.find("Cache"), std::string::npos) << s.out;
  EXPECT_NE(s.out.find("Models"), std::string::npos) << s.out;
  EXPECT_NE(s.out.find("2026-03  Claude, Codex"), std::string::npos) << s.out;
}

TEST_F(Report, JsonHasStableKeysAndNumbersAsNumbers) {
  tabela();
  // Weeks here begin on Monday: Sunday 2026-03-01 belongs to the week of 2026-02-23, and Monday
  // 03-02 opens the next.
  const Saida s = rodar({"report", "weekly", "--json", "--breakdown", "--cached", "--tz", "UTC", "--since",
                         "2026-02-23", "--until", "2026-03-08"});
  ASSERT_EQ(s.codigo, 0) << s.err;
  const Json doc = Json::parse(s.out);
  EXPECT_EQ(chaves(doc),
            (std::vector<std::string>{"relatorio", "fuso", "desde", "ate", "linhas", "total", "sem_preco"}));
  EXPECT_EQ(doc["relatorio"], "weekly");
  EXPECT_EQ(doc["fuso"], "UTC");
  EXPECT_EQ(doc["desde"], "2026-02-23");
  EXPECT_EQ(doc["ate"], "2026-03-08");
  ASSERT_EQ(doc["linhas"].size(), 2u);  // Sunday 03-01 and Monday 03-02 fall in two weeks
  const Json& l = doc["linhas"][0];
  EXPECT_EQ(chaves(l),
            (std::vector<std::string>{"periodo", "fontes", "modelos", "entrada", "saida", "cache_escrito",
                                      "cache_lido", "total", "custo", "sem_preco", "detalhe"}));
  EXPECT_EQ(l["periodo"], "2026-02-23");
  // 1,000,000 + 100,000 + 200,000 + 5,000,000 = 6,300,000 tokens, costing 2 + 1 + 0.5 + 1 = $4.50.
  EXPECT_EQ(l["total"], 6300000);
  EXPECT_DOUBLE_EQ(l["custo"].get<double>(), 4.5);
  ASSERT_EQ(l["detalhe"].size(), 1u);
  EXPECT_EQ(l["detalhe"][0]["periodo"], "claude-sonnet-5-20260101");
  const Json& sem = doc["linhas"][1];
  // A missing price is null in JSON, where the text shows "—".
  EXPECT_TRUE(sem["custo"].is_null());
  EXPECT_EQ(sem["sem_preco"], Json::array({"mystery-model"}));
  EXPECT_EQ(chaves(doc["total"]),
            (std::vector<std::string>{"fontes", "modelos", "entrada", "saida", "cache_escrito", "cache_lido",
                                      "total", "custo", "sem_preco"}));
  EXPECT_TRUE(doc["total"]["entrada"].is_number_integer());
  EXPECT_EQ(doc["total"]["total"], 6307700);
  EXPECT_EQ(doc["sem_preco"], Json::array({"mystery-model"}));
}

// A Claude log of 1,000,000 input tokens on claude-haiku-4-5. The --cached run doesn't ingest it,
// so the report is empty.
TEST_F(Report, IngestsFirstWithProgressOnATerminalUnlessCached) {
  teste::escrever_arquivo(
      pasta / ".claude/projects/p/s.jsonl",
      R"({"timestamp":"2026-03-01T10:00:00Z","message":{"id":"x","model":"claude-haiku-4-5",)"
      R"("usage":{"input_tokens":1000000}}})"
      "\n");
  const Saida cached = rodar({"report", "--cached", "--json", "--tz", "UTC"});
  ASSERT_EQ(cached.codigo, 0) << cached.err;
  EXPECT_EQ(Json::parse(cached.out)["linhas"].size(), 0u);

  // Without --cached the report ingests first and shows progress on the terminal. It then prices
  // the row at $1.00.
  const Saida s = rodar({"report", "--json", "--tz", "UTC", "--providers", "claude"}, true);
  ASSERT_EQ(s.codigo, 0) << s.err;
  EXPECT_NE(s.err.find("files 1/1"), std::string::npos) << s.err;
  const Json doc = Json::parse(s.out);
  ASSERT_EQ(doc["linhas"].size(), 1u);
  EXPECT_DOUBLE_EQ(doc["total"]["custo"].get<double>(), 1.0);

  // The Claude row is now stored, but a provider filter that leaves out Claude yields no rows.
  const Saida outra = rodar({"report", "--json", "--cached", "--providers", "codex,opencode"});
  EXPECT_EQ(Json::parse(outra.out)["linhas"].size(), 0u) << "only the sources asked for";
}

// Usage mistakes exit 2. An unknown time zone exits 1. Standard output stays empty in every case.
TEST_F(Report, BadUsageAndBadRequests) {
  const struct {
    std::vector<std::string> args;
    int codigo;
    const char* erro;
  } casos[] = {
      {{"report", "--order", "up"}, 2, "--order needs asc or desc"},
      {{"report", "--since", "2026-02-30"}, 2, "--since needs a date as YYYY-MM-DD"},
      {{"report", "--since", "2026-03-02", "--until", "2026-03-01"}, 2, "--since is after --until"},
      {{"report", "--providers", "antigravity"}, 2, "unknown provider 'antigravity'"},
      {{"report", "--week-start", "someday"}, 2, "--week-start needs a day of the week"},
      {{"report", "daily", "weekly"}, 2, "unknown argument 'weekly'"},
      {{"report", "--cached", "--tz", "Mars/Olympus"}, 1, "unknown time zone: Mars/Olympus"},
  };
  for (const auto& c : casos) {
    // Labels any failure with the last argument of the case.
    SCOPED_TRACE(c.args.back());
    const Saida s = rodar(c.args);
    EXPECT_EQ(s.codigo, c.codigo);
    EXPECT_NE(s.err.find(c.erro), std::string::npos) << s.err;
    EXPECT_EQ(s.out, "");
  }
}

// Formats seconds since the epoch as a UTC timestamp like the ones in Codex logs.
std::string rfc3339(std::int64_t segundos) {
  const std::time_t t = segundos;
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// The window report against a stand-in Codex log: its rate-limit line says
// the 5-hour window is 12 % used and resets in an hour (so it began 4 hours
// ago), and its token lines (gpt-6-sol, $2 per million input tokens) fall
// before the window, inside it, and in the last 30 minutes:
//   5 h ago  999 in: left out;  2 h ago  100,000 in: $0.20;  10 min ago  60,000 in: $0.12
TEST_F(Report, WindowReportFromTheMetersReading) {
  const std::int64_t agora = agora_do_sistema();
  // A turn_context line six hours ago sets the model, gpt-6-sol, for the token lines after it.
  std::string log = R"({"timestamp":")" + rfc3339(agora - 6 * 3600) +
                    R"(","type":"turn_context","payload":{"cwd":"/p","model":"gpt-6-sol"}})"
                    "\n";
  int n = 0;
  for (const auto& [atras, entrada] : {std::pair{5 * 3600, 999}, {2 * 3600, 100000}, {600, 60000}}) {
    log +=
        R"({"timestamp":")" + rfc3339(agora - atras) +
        R"(","type":"event_msg","payload":{"type":"token_count","info":{"last_token_usage":{"input_tokens":)" +
        std::to_string(entrada) + R"(,"cached_input_tokens":0,"output_tokens":0},"total_token_usage":{"n":)" +
        std::to_string(++n) + "}}}}\n";
  }
  // The rate-limit line: 12 % used, resetting in an hour, and 40 % resetting in a day.
  log += teste::linha_codex(12, agora + 3600, 40, agora + 86400);
  teste::escrever_arquivo(pasta / ".codex/sessions/2026/rollout-1.jsonl", log);

  const Saida s = rodar({"report", "window", "--json", "--providers", "codex"});
  ASSERT_EQ(s.codigo, 0) << s.err;
  const Json doc = Json::parse(s.out);
  EXPECT_EQ(chaves(doc), (std::vector<std::string>{"agora", "janelas"}));
  ASSERT_EQ(doc["janelas"].size(), 1u);
  const Json& j = doc["janelas"][0];
  EXPECT_EQ(chaves(j),
            (std::vector<std::string>{"provedor", "janela", "usado_pct", "reinicia_em", "inicio", "entrada",
                                      "saida", "cache_escrito", "cache_lido", "total", "custo", "sem_preco",
                                      "tokens_por_minuto", "dolares_por_hora", "tokens_por_pct"}));
  EXPECT_EQ(j["provedor"], "codex");
  // The window starts at its reset minus five hours: agora + 1 h − 5 h = agora − 4 h. The
  // 999-token line at −5 h falls before it.
  EXPECT_EQ(j["inicio"], agora + 3600 - 5 * 3600);
  // 100,000 + 60,000 = 160,000 tokens, costing $0.20 + $0.12 = $0.32 at $2 per million.
  EXPECT_EQ(j["total"], 160000);
  EXPECT_NEAR(j["custo"].get<double>(), 0.32, 1e-9);
  EXPECT_DOUBLE_EQ(j["tokens_por_minuto"].get<double>(), 2000);
  EXPECT_NEAR(j["dolares_por_hora"].get<double>(), 0.24, 1e-9);
  // 160,000 tokens over 12 % is 13,333.3 per percent, printed as 13,333 in the text.
  EXPECT_NEAR(j["tokens_por_pct"].get<double>(), 160000 / 12.0, 1e-6);

  // --cached reuses the rows the JSON run just stored.
  const Saida texto = rodar({"report", "window", "--cached", "--providers", "codex"});
  ASSERT_EQ(texto.codigo, 0) << texto.err;
  EXPECT_EQ(texto.out.rfind("Codex \u00b7 Session (5 h) 12% \u00b7 resets in ", 0), 0u) << texto.out;
  EXPECT_NE(texto.out.find("160,000 tokens \u00b7 $0.32\n"), std::string::npos) << texto.out;
  EXPECT_NE(texto.out.find("last 30 min: 2,000 tokens/min \u00b7 $0.24/h\n"), std::string::npos) << texto.out;
  EXPECT_NE(texto.out.find("1% of the window so far: 13,333 tokens\n"), std::string::npos) << texto.out;
}

}  // namespace
}  // namespace zn
