// The log readers and the time rule, line by line.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "../src/tokens/leitores.hpp"
#include "../src/tokens/linhas.hpp"
#include "apoio/ambiente.hpp"

namespace zn::tokens {
namespace {

// A fresh Analisador per call keeps parser state from carrying over between tests.
std::vector<TokenLinha> claude(const std::string& texto) {
  Analisador a;
  std::vector<TokenLinha> r;
  ler_claude(texto, a, r);
  return r;
}

struct LidoCodex {
  std::vector<TokenLinha> linhas;
  std::uint64_t n = 0;
};

// antes is the number of lines already read, so keys are numbered from it (antes = 100 makes the
// second line ":101"). n is the count of complete lines read, blank ones included.
LidoCodex codex(const std::string& texto, ContextoCodex& c, std::uint64_t antes = 0) {
  Analisador a;
  LidoCodex r;
  r.n = ler_codex_tokens(texto, "/s/rollout-a.jsonl", antes, c, a, r.linhas);
  return r;
}

// id and uso are spliced in as raw JSON, so callers pass quoted strings or deliberately wrong
// types. Any extra text must end with a comma. The fixed timestamp reads as 1740823200000 ms.
std::string linha_claude(const std::string& id, const std::string& uso, const std::string& extra = "") {
  return R"({"type":"assistant","cwd":"/proj",)" + extra + R"("timestamp":"2025-03-01T10:00:00Z",)" +
         R"("message":{"id":)" + id + R"(,"model":"claude-x","usage":)" + uso + "}}\n";
}

// An empty total leaves out total_token_usage altogether. The ".5" in the timestamp shows up as
// 1740823201500 ms.
std::string token_count(const std::string& ultimo, const std::string& total) {
  std::string info = R"({"last_token_usage":)" + ultimo;
  if (!total.empty()) info += R"(,"total_token_usage":)" + total;
  return R"({"timestamp":"2025-03-01T10:00:01.5Z","type":"event_msg","payload":{"type":"token_count","info":)" +
         info + "}}}\n";
}

TEST(LeitorClaude, MapsEveryField) {
  const auto r = claude(linha_claude(
      R"("msg_1")",
      R"({"input_tokens":10,"output_tokens":20,"cache_read_input_tokens":30,"cache_creation_input_tokens":40})"));
  ASSERT_EQ(r.size(), 1u);
  // Input, output, cache-read and cache-creation tokens land in that order, and the key is
  // "claude:" plus the message id.
  EXPECT_EQ(r[0], (TokenLinha{"claude:msg_1", "claude", "claude", "claude-x", "/proj", 1740823200000, 10, 20,
                              30, 40, std::nullopt}));
}

TEST(LeitorClaude, LinesWithoutAnIdTextAndAUsageYieldNothing) {
  const std::string uso = R"({"input_tokens":1})";
  // The rejected cases are: no id, a numeric id, a null id, no usage, a message that is a string,
  // id and usage outside message, a syntax error, a second JSON value, and an unclosed object.
  const std::vector<std::string> linhas = {
      R"({"message":{"usage":{"input_tokens":1}}})"
      "\n",
      linha_claude("7", uso),
      linha_claude("null", uso),
      R"({"message":{"id":"m"}})"
      "\n",
      R"({"message":"text","usage":{}})"
      "\n",
      R"({"id":"m","usage":{}})"
      "\n",
      // One JSON value per line: a syntax error anywhere loses the line,
      // and so does a second value after the first.
      R"({"message":{"id":"m","usage":{}},"x":tru})"
      "\n",
      R"({"message":{"id":"m","usage":{}}} {})"
      "\n",
      R"({"message":{"id":"m","usage":{}})"
      "\n",
  };
  for (const auto& l : linhas)
    EXPECT_TRUE(claude(l).empty()) << l;
}

TEST(LeitorClaude, AnyLineWithBothPointersCountsAndMissingFieldsAreEmptyOrZero) {
  // The line counts even though its type is "user" and usage is null. The wrongly typed cwd and
  // timestamp become "" and 0.
  const auto r = claude(R"({"type":"user","message":{"id":"m","usage":null},"cwd":5,"timestamp":17})"
                        "\n");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0], (TokenLinha{"claude:m", "claude", "claude", "", "", 0, 0, 0, 0, 0, std::nullopt}));
}

TEST(LeitorClaude, IntegerRule) {
  struct Caso {
    std::string json;
    std::int64_t esperado;
  };
  // Only JSON integers that fit in int64 are kept. Fractions, exponents, strings, other types and
  // out-of-range values become 0, while the rest of the line is still read.
  const Caso casos[] = {
      {"12", 12},
      {"-5", -5},
      {"0", 0},
      {"9223372036854775807", 9223372036854775807},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"12.0", 0},
      {"1e2", 0},
      {"\"12\"", 0},
      {"null", 0},
      {"true", 0},
      {"[1]", 0},
      {"9223372036854775808", 0},
      {"18446744073709551616", 0},
      {"99999999999999999999999", 0},
      {"-9223372036854775809", 0},
  };
  for (const auto& c : casos) {
    const auto r = claude(linha_claude(R"("m")", R"({"output_tokens":7,"input_tokens":)" + c.json + "}"));
    ASSERT_EQ(r.size(), 1u) << c.json << ": the line still counts";
    EXPECT_EQ(r[0].entrada, c.esperado) << c.json;
    EXPECT_EQ(r[0].saida, 7) << c.json;
  }
}

// The reader does not merge repeated ids. The third row keeps its own output of 3.
TEST(LeitorClaude, RowsComeInLineOrderAndRepeatedIdsRepeat) {
  const auto r = claude(linha_claude(R"("a")", R"({"output_tokens":1})") +
                        linha_claude(R"("b")", R"({"output_tokens":2})") +
                        linha_claude(R"("a")", R"({"output_tokens":3})"));
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].chave, "claude:a");
  EXPECT_EQ(r[1].chave, "claude:b");
  EXPECT_EQ(r[2].chave, "claude:a");
  EXPECT_EQ(r[2].saida, 3);
}

TEST(LeitorClaude, NamesWrittenWithEscapesReadLikePlainOnes) {
  // Lines are looked for "usage" before they are parsed; an escaped name
  // must still get through.
  const auto r = claude(R"({"message":{"\u0069d":"m","\u0075sage":{"input_tokens":4}}})"
                        "\n"
                        R"({"message":{"id":"n","us\u0061ge":{"input_tokens":5}}})"
                        "\n");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].entrada, 4);
  EXPECT_EQ(r[1].chave, "claude:n");
}

TEST(LeitorClaude, InvalidUtf8IsReadAsReplacementCharacters) {
  // Both the lone 0xFF byte and the truncated three-byte sequence become U+FFFD, which is EF BF BD
  // in UTF-8.
  const auto r = claude("{\"message\":{\"id\":\"m\xff\",\"model\":\"x\xe2\x82\",\"usage\":{}}}\n");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].chave, "claude:m\xEF\xBF\xBD");
  EXPECT_EQ(r[0].modelo, "x\xEF\xBF\xBD");
}

TEST(Linhas, CrlfReadsLikeLfAndTextAfterTheLastLineEndIsIgnored) {
  // The lines are: blank, a, spaces only, a token_count, and b, followed by an unterminated c.
  // That makes 5 complete lines, with the token_count at index 3.
  const std::string lf = "\n" + linha_claude(R"("a")", R"({"input_tokens":1})") + "   \n" +
                         token_count(R"({"input_tokens":9})", "") +
                         linha_claude(R"("b")", R"({"input_tokens":2})") +
                         R"({"message":{"id":"c","usage":{}}})";
  std::string crlf;
  for (const char ch : lf)
    crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);

  // Claude and Codex readers must give the same rows whether the lines end in CRLF or LF.
  EXPECT_EQ(claude(crlf), claude(lf));
  EXPECT_EQ(claude(lf).size(), 2u) << "the unterminated last line is not read";

  ContextoCodex c1, c2;
  const auto a = codex(lf, c1);
  const auto b = codex(crlf, c2);
  EXPECT_EQ(a.linhas, b.linhas);
  EXPECT_EQ(a.n, 5u);
  EXPECT_EQ(b.n, 5u);
  ASSERT_EQ(a.linhas.size(), 1u);
  EXPECT_EQ(a.linhas[0].chave, "/s/rollout-a.jsonl:3") << "blank lines count";

  ContextoCodex c3;
  EXPECT_EQ(codex(R"({"type":"x"})", c3).n, 0u) << "no line end, no line";
}

// The byte test must never turn away a line a name could be read from,
// wherever in a long line the name or escape falls.
TEST(Linhas, FilterAgreesWithAPlainSearch) {
  const Filtro<3> filtro({"token_count", "turn_context", "session_meta"});
  const auto simples = [](std::string_view l) {
    for (const std::string_view nome : {"token_count", "turn_context", "session_meta"}) {
      if (l.find(nome) != std::string_view::npos) return true;
    }
    for (std::size_t i = l.find("\\u00"); i != std::string_view::npos; i = l.find("\\u00", i + 1)) {
      // The check i + 4 < size means an escape cut off at the end of the line has no digit and
      // does not count.
      if (i + 4 < l.size() && l[i + 4] >= '5' && l[i + 4] <= '7') return true;
    }
    return false;
  };
  // Pieces of names and escapes, so that near misses are everywhere and
  // some lines hold a whole one, at any offset.
  const std::string_view pecas[] = {"token_coun",
                                    "oken_count",
                                    "turn_contex",
                                    "urn_context",
                                    "session_met",
                                    "ession_meta",
                                    "\\u001b",
                                    "\\u00",
                                    "\\u0",
                                    "u00",
                                    "5",
                                    "_",
                                    "x",
                                    " ",
                                    "ab",
                                    "\\",
                                    "token_count",
                                    "\\u0075",
                                    "session_meta",
                                    "turn_context"};
  // A fixed-seed 64-bit linear congruential generator keeps the 20000 lines the same on every run.
  // The shift keeps the high bits.
  std::uint64_t estado = 7;
  const auto proximo = [&] {
    return (estado = estado * 6364136223846793005ULL + 1442695040888963407ULL) >> 33;
  };
  int achados = 0;
  for (int caso = 0; caso < 20000; ++caso) {
    std::string linha;
    const std::size_t tamanho = proximo() % 300;
    while (linha.size() < tamanho) {
      const std::size_t i = proximo() % std::size(pecas);
      // Whole names and letter escapes are rarer than the near misses.
      if (i >= 16 && proximo() % 40 != 0) continue;
      linha += pecas[i];
    }
    const bool esperado = simples(linha);
    achados += esperado;
    ASSERT_EQ(filtro.pode_conter(linha), esperado) << linha;
  }
  // The bounds make sure that both answers occur often, so agreement is not reached by always
  // saying yes or always saying no.
  EXPECT_GT(achados, 1000);
  EXPECT_LT(achados, 19000);

  const Filtro<1> usage({"usage"});
  // The name is placed at every offset from 0 to 199, written plainly, with an escaped letter, or
  // as the escaped underscore alone.
  for (std::size_t onde = 0; onde < 200; ++onde) {
    for (const std::string_view nome : {"usage", "\\u0075sage", "us\\u0061ge", "\\u005f"}) {
      std::string linha(onde, 'x');
      linha += nome;
      linha += std::string(200 - onde, 'y');
      EXPECT_TRUE(usage.pode_conter(linha)) << onde << " " << nome;
    }
    std::string quase(onde, 'x');
    quase += "usag\\u001b\\u0041\\u00";
    quase += std::string(200 - onde, 'e');
    EXPECT_FALSE(usage.pode_conter(quase)) << onde;
  }
}

TEST(LeitorCodex, ContextRepeatedTotalsAndLineNumbers) {
  const std::string total1 = R"({"input_tokens":1200,"output_tokens":50})";
  const std::string total1_reordenado = R"({"output_tokens":50,"input_tokens":1200})";
  const std::string ultimo = R"({"input_tokens":1200,"cached_input_tokens":1000,"output_tokens":50,)"
                             R"("cache_write_input_tokens":3})";
  // The per-line notes give each line's index before antes is added.
  const std::string texto =
      R"({"type":"session_meta","payload":{"cwd":"/a"}})"
      "\n" +                         // 0
      token_count(ultimo, total1) +  // 1: row, no model yet
      R"({"type":"turn_context","payload":{"cwd":"/b","model":"gpt-5"}})"
      "\n" +                                    // 2
      token_count(ultimo, total1_reordenado) +  // 3: same total: no row
      token_count(ultimo, "") +                 // 4: no total: row
      R"({"type":"event_msg","payload":{"type":"token_count","info":null}})"
      "\n" +  // 5: nothing
      R"({"type":"event_msg","payload":{"type":"token_count","info":{"total_token_usage":{}}}})"
      "\n" +          // 6: nothing, total untouched
      "not json\n" +  // 7
      R"({"type":"turn_context","payload":{"model":7}})"
      "\n" +  // 8: model unchanged
      R"({"type":"response_item","payload":{"cwd":"/z"}})"
      "\n" +                                                             // 9
      token_count(R"({"input_tokens":5})", R"({"input_tokens":1300})");  // 10: row

  ContextoCodex c;
  const auto r = codex(texto, c, 100);
  EXPECT_EQ(r.n, 11u);
  ASSERT_EQ(r.linhas.size(), 3u);
  EXPECT_EQ(r.linhas[0], (TokenLinha{"/s/rollout-a.jsonl:101", "codex", "codex", "", "/a", 1740823201500, 200,
                                     50, 1000, 3, std::nullopt}));
  EXPECT_EQ(r.linhas[1].chave, "/s/rollout-a.jsonl:104");
  EXPECT_EQ(r.linhas[1].modelo, "gpt-5");
  EXPECT_EQ(r.linhas[1].cwd, "/b");
  EXPECT_EQ(r.linhas[2].chave, "/s/rollout-a.jsonl:110");
  EXPECT_EQ(r.linhas[2].entrada, 5);
  EXPECT_EQ(c.cwd, "/b");
  EXPECT_EQ(c.modelo, "gpt-5");
  EXPECT_EQ(c.ultimo_total, R"({"input_tokens":1300})");
  EXPECT_EQ(c.linhas, 0u) << "the caller advances the line count";
}

TEST(LeitorCodex, EntradaIsAPlainDifferenceAndTheFirstLineIsZero) {
  ContextoCodex c;
  const auto r = codex(token_count(R"({"input_tokens":10,"cached_input_tokens":25})", ""), c);
  ASSERT_EQ(r.linhas.size(), 1u);
  EXPECT_EQ(r.linhas[0].chave, "/s/rollout-a.jsonl:0");
  // Input is input_tokens minus cached_input_tokens with no lower bound, so 10 - 25 = -15.
  EXPECT_EQ(r.linhas[0].entrada, -15);
  EXPECT_EQ(r.linhas[0].cache_lido, 25);
}

TEST(LeitorCodex, EscapedTypeNamesAreRead) {
  ContextoCodex c;
  const auto r =
      codex(R"({"type":"turn_c\u006fntext","payload":{"model":"m"}})"
            "\n"
            R"({"type":"event_msg","payload":{"type":"token\u005fcount","info":{"last_token_usage":{}}}})"
            "\n",
            c);
  EXPECT_EQ(c.modelo, "m");
  ASSERT_EQ(r.linhas.size(), 1u);
  EXPECT_EQ(r.linhas[0].modelo, "m");
}

TEST(LeitorCodex, TotalsCompareByValueWhateverTheNumberFormat) {
  ContextoCodex c;
  const std::string ultimo = R"({"input_tokens":1})";
  const auto r = codex(token_count(ultimo, R"({"a":[1,{"y":2.5,"x":null}],"b":"t\n"})") +
                           token_count(ultimo, R"({ "b" : "t\n", "a" : [ 1 , { "x":null, "y":2.50 } ] })") +
                           token_count(ultimo, R"({"a":[1.0,{"y":2.5,"x":null}],"b":"t\n"})"),
                       c);
  ASSERT_EQ(r.linhas.size(), 2u) << "the second total is the first one reformatted; the third differs (1.0)";
  EXPECT_EQ(r.linhas[1].chave, "/s/rollout-a.jsonl:2");
}

TEST(Tempo, TimestampRule) {
  struct Caso {
    const char* texto;
    std::int64_t ms;
  };
  // The offset is subtracted, and digits beyond milliseconds are truncated (.9876 becomes 987). A
  // "-00:30" offset adds half an hour, so 10:30 becomes 11:00 UTC. Second 60 rolls into the next
  // minute, and times before 1970 are negative. Anything malformed gives 0.
  const Caso casos[] = {
      {"2025-03-01T12:00:00.9876+02:00", 1740823200987},
      {"2025-03-01T10:00:00Z", 1740823200000},
      {"2025-03-01t10:00:00z", 1740823200000},
      {"2025-03-01T10:30:00-00:30", 1740823200000 + 3600000},
      {"2025-03-01T10:00:00.123456789999Z", 1740823200123},
      {"2024-02-29T00:00:00Z", 1709164800000},
      {"1969-12-31T23:59:59.5Z", -500},
      {"2016-12-31T23:59:60Z", 1483228800000},
      {"2025-03-01T10:00:00", 0},
      {"2025-03-01 10:00:00Z", 0},
      {"2025-02-29T10:00:00Z", 0},
      {"2025-03-01T24:00:00Z", 0},
      {"2025-03-01T10:00:00.Z", 0},
      {"2025-03-01T10:00:00+0200", 0},
      {"2025-03-01T10:00:00Zjunk", 0},
      {"2025-3-01T10:00:00Z", 0},
      {"", 0},
      {"yesterday", 0},
  };
  for (const auto& c : casos)
    EXPECT_EQ(timestamp_ms(c.texto), c.ms) << c.texto;
}

// An OpenCode database with the two tables the reader relies on.
class LeitorOpenCode : public ::testing::Test {
 protected:
  teste::PastaTemporaria pasta;
  std::filesystem::path banco = pasta / "opencode.db";

  void sql(const std::string& comando) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(banco.c_str(), &db), SQLITE_OK);
    char* erro = nullptr;
    EXPECT_EQ(sqlite3_exec(db, comando.c_str(), nullptr, nullptr, &erro), SQLITE_OK) << erro;
    sqlite3_free(erro);
    sqlite3_close(db);
  }
  void mensagem(const std::string& id, const std::string& sessao, const std::string& dados) {
    // The values are spliced into the SQL text, so they must contain no single quote.
    sql("INSERT INTO message (id, session_id, data) VALUES ('" + id + "', '" + sessao + "', '" + dados +
        "')");
  }
  void SetUp() override {
    sql("CREATE TABLE session (id TEXT PRIMARY KEY, directory TEXT);"
        "CREATE TABLE message (id TEXT PRIMARY KEY, session_id TEXT, data TEXT);"
        "INSERT INTO session VALUES ('s1', '/home/p');");
  }
};

TEST_F(LeitorOpenCode, AssistantMessagesAfterTheBound) {
  const auto dados = [](const std::string& custo, std::int64_t criado) {
    return R"({"role":"assistant","modelID":"m1","cost":)" + custo + R"(,"time":{"created":)" +
           std::to_string(criado) + R"(},"tokens":{"input":1,"output":2,"cache":{"read":3,"write":4}}})";
  };
  // Only assistant messages created strictly after the bound count, so d at exactly 1000 and the
  // user message e are left out.
  mensagem("a", "s1", dados("0.0123", 2000));
  mensagem("b", "s1", dados("0", 2001));
  mensagem("c", "gone", dados("\"1.5\"", 2002));
  mensagem("d", "s1", dados("2", 1000));  // exactly at the bound
  mensagem("e", "s1", R"({"role":"user","time":{"created":3000}})");
  mensagem("f", "s1", R"({"role":"assistant","time":{"created":2500},"modelID":5,"tokens":[1]})");

  auto r = ler_opencode(banco, 1000);
  ASSERT_TRUE(r.ok()) << r.erro().texto();
  // The reader's output order is not part of the rule, so rows are sorted by key before comparing.
  std::sort(r->begin(), r->end(), [](const auto& x, const auto& y) { return x.chave < y.chave; });
  ASSERT_EQ(r->size(), 4u);
  EXPECT_EQ((*r)[0],
            (TokenLinha{"opencode:a", "opencode", "opencode", "m1", "/home/p", 2000, 1, 2, 3, 4, 0.0123}));
  EXPECT_EQ((*r)[1].custo_informado, std::nullopt) << "cost 0";
  EXPECT_EQ((*r)[2].custo_informado, std::nullopt) << "cost as a string";
  EXPECT_EQ((*r)[2].cwd, "") << "no session row";
  // A non-string modelID gives an empty model, and tokens given as an array give zero counts.
  EXPECT_EQ((*r)[3], (TokenLinha{"opencode:f", "opencode", "opencode", "", "/home/p", 2500, 0, 0, 0, 0, {}}));
}

TEST_F(LeitorOpenCode, FailsWithSqlitesMessage) {
  sql("DROP TABLE message");
  const auto r = ler_opencode(banco, 0);
  ASSERT_FALSE(r.ok());
  // The error text is SQLite's own message, passed through.
  EXPECT_EQ(r.erro().mensagem, "no such table: message");

  const auto ausente = ler_opencode(pasta / "absent.db", 0);
  ASSERT_FALSE(ausente.ok());
  // An absent database is an error, and the file is not created by the attempt.
  EXPECT_FALSE(std::filesystem::exists(pasta / "absent.db")) << "opened read-only, never created";
}

}  // namespace
}  // namespace zn::tokens
