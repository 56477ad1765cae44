/*
 * Tests for reading Codex rate limits from the agent's session logs. ler_linha_codex turns one
 * JSON log line into a LeituraCodex (windows plus plan) or into nothing. ler_codex_com_plano picks
 * the newest rollout-*.jsonl under a sessions folder, reads its tail and keeps the newest usable
 * line. The table test fixes which lines are accepted. The fixture builds a temporary sessions
 * tree whose modification times are set with utimensat, and visitar is also tested alone for how
 * it chooses that newest log.
 */
#include "zn/usage/codex.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

namespace zn {

// Readable failure messages.
void PrintTo(const LeituraCodex& r, std::ostream* os) {
  *os << "{lido_em " << r.leitura.lido_em << ", plano " << r.plano.value_or("<none>") << ", janelas [";
  // Each window prints as id/label, percent, reset time (-1 when absent) and length, so a failing
  // EXPECT_EQ shows which window differs.
  for (const auto& j : r.leitura.janelas) {
    *os << " " << j.id << "/" << j.rotulo << " " << j.usado_pct << "% " << j.reinicia_em.value_or(-1) << " "
        << j.duracao_min << "min";
  }
  *os << " ]}";
}

namespace {

namespace fs = std::filesystem;

// Fixed "now" passed to every read: it becomes lido_em of each expected reading, and log ages are
// measured from it.
constexpr std::int64_t kAgora = 1'750'000'000;

// Window JSON reused by the builders below; kPrimary and kSecondary parse to k5h and kSemanal
// respectively.
const std::string kPrimary = R"({"used_percent":12.5,"window_minutes":300,"resets_at":1700000000})";
const std::string kSecondary = R"({"used_percent":40,"window_minutes":10080,"resets_at":1700500000})";
// The id and label come from the window's key (primary or secondary), not from its length in
// minutes.
const Janela k5h{"5h", "Sessão (5 h)", 12.5, 1700000000, 300, Origem::oficial};
const Janela kSemanal{"semanal", "7 dias", 40.0, 1700500000, 10080, Origem::oficial};

// A log line as the agent writes it, with `rl` as the rate_limits value.
std::string linha(const std::string& rl) {
  // The timestamp inside the line is not what the reading reports: lido_em is always the kAgora
  // passed to the reader.
  return R"({"timestamp":"2025-06-15T10:00:00Z","type":"event_msg","payload":{"type":"token_count","info":null,"rate_limits":)" +
         rl + "}}";
}

// `plano` is raw JSON text, so non-string plans (numbers, null, arrays) can be put in plan_type.
std::string ambas(const std::string& plano = R"("plus")") {
  return linha(R"({"primary":)" + kPrimary + R"(,"secondary":)" + kSecondary + R"(,"plan_type":)" + plano +
               "}");
}

// A primary window with one field written as `campo`.
std::string primary_com(const std::string& campo) {
  // `campo` is the whole body of the primary object, so a case can drop, repeat or change one
  // field.
  return linha(R"({"primary":{)" + campo + "}}");
}

// Every expected reading is for the codex provider, read at kAgora with state ok; only windows and
// plan vary.
LeituraCodex esperada(std::vector<Janela> janelas, std::optional<std::string> plano) {
  return {Leitura{Provedor::codex, std::move(janelas), kAgora, EstadoLeitura::ok(), false}, std::move(plano)};
}

// The result when nothing usable is found: no windows and no plan, yet still state ok rather than
// an error.
const LeituraCodex kVazia = esperada({}, std::nullopt);

// Cases with a reading come first, rejected lines after. A bad field in any window rejects the
// whole line, other window and plan included. Keys repeated along the path that is read reject it,
// but repeats elsewhere do not. The plan is kept only as a non-blank string, trimmed.
TEST(LinhaCodex, Table) {
  const std::string pu = R"("used_percent":12.5)", wm = R"("window_minutes":300)",
                    ra = R"("resets_at":1700000000)";
  struct Caso {
    std::string nome;
    std::string linha;
    std::optional<LeituraCodex> esperado;  // none: unusable or without rate limits
  };
  const std::vector<Caso> casos = {
      {"both windows and plan", ambas(), esperada({k5h, kSemanal}, "plus")},
      {"plan trimmed", ambas(R"("  pro \n")"), esperada({k5h, kSemanal}, "pro")},
      {"empty plan", ambas(R"("")"), esperada({k5h, kSemanal}, std::nullopt)},
      {"blank plan", ambas(R"("  ")"), esperada({k5h, kSemanal}, std::nullopt)},
      {"numeric plan", ambas("5"), esperada({k5h, kSemanal}, std::nullopt)},
      {"boolean plan", ambas("true"), esperada({k5h, kSemanal}, std::nullopt)},
      {"null plan", ambas("null"), esperada({k5h, kSemanal}, std::nullopt)},
      {"object plan, repeats inside are not read", ambas(R"({"a":{"b":[1,{}]},"a":2})"),
       esperada({k5h, kSemanal}, std::nullopt)},
      {"array plan", ambas("[\"plus\"]"), esperada({k5h, kSemanal}, std::nullopt)},
      {"empty rate limits", linha("{}"), esperada({}, std::nullopt)},
      {"both windows null keep the plan", linha(R"({"primary":null,"secondary":null,"plan_type":"team"})"),
       esperada({}, "team")},
      {"secondary only", linha(R"({"secondary":)" + kSecondary + "}"), esperada({kSemanal}, std::nullopt)},
      {"window by position, not by length", primary_com(pu + R"(,"window_minutes":10080,)" + ra),
       esperada({{"5h", "Sessão (5 h)", 12.5, 1700000000, 10080, Origem::oficial}}, std::nullopt)},
      {"percent as read, not clamped", primary_com(R"("used_percent":150.25,)" + wm + "," + ra),
       esperada({{"5h", "Sessão (5 h)", 150.25, 1700000000, 300, Origem::oficial}}, std::nullopt)},
      {"largest window length", primary_com(pu + R"(,"window_minutes":4294967295,)" + ra),
       esperada({{"5h", "Sessão (5 h)", 12.5, 1700000000, 4294967295u, Origem::oficial}}, std::nullopt)},
      {"reset before 1970", primary_com(pu + "," + wm + R"(,"resets_at":-5)"),
       esperada({{"5h", "Sessão (5 h)", 12.5, -5, 300, Origem::oficial}}, std::nullopt)},
      {"white space around the line", "  " + ambas() + " \r", esperada({k5h, kSemanal}, "plus")},
      {"unread keys may repeat",
       R"({"type":"a","type":"b","payload":{"meta":{"rate_limits":1,"rate_limits":2},"rate_limits":{"x":1,"x":2,"primary":)" +
           kPrimary + "}}}",
       esperada({k5h}, std::nullopt)},

      {"rate limits null", linha("null"), std::nullopt},
      {"no rate limits", R"({"payload":{"type":"token_count"}})", std::nullopt},
      {"rate limits outside payload", R"({"rate_limits":{"primary":)" + kPrimary + "}}", std::nullopt},
      {"rate limits deeper than payload", R"({"payload":{"info":{"rate_limits":{}}}})", std::nullopt},
      {"key case differs", R"({"payload":{"Rate_Limits":{}}})", std::nullopt},
      {"only mentioned in a string", R"({"payload":{"text":"\"rate_limits\": {}"}})", std::nullopt},
      {"payload null", R"({"payload":null})", std::nullopt},
      {"payload a string", R"({"payload":"rate_limits"})", std::nullopt},
      {"rate limits an array", linha("[]"), std::nullopt},
      {"window an array", linha(R"({"primary":[12.5,300,1700000000]})"), std::nullopt},
      {"window a number", linha(R"({"primary":1})"), std::nullopt},
      {"window minutes a fraction", primary_com(pu + R"(,"window_minutes":300.0,)" + ra), std::nullopt},
      {"window minutes negative", primary_com(pu + R"(,"window_minutes":-300,)" + ra), std::nullopt},
      {"window minutes above 32 bits", primary_com(pu + R"(,"window_minutes":4294967296,)" + ra),
       std::nullopt},
      {"window minutes missing", primary_com(pu + "," + ra), std::nullopt},
      {"reset missing, other window and plan lost too",
       linha(R"({"primary":{)" + pu + "," + wm + R"(},"secondary":)" + kSecondary +
             R"(,"plan_type":"plus"})"),
       std::nullopt},
      {"reset a fraction", primary_com(pu + "," + wm + R"(,"resets_at":1700000000.5)"), std::nullopt},
      {"reset above 64 bits", primary_com(pu + "," + wm + R"(,"resets_at":9223372036854775808)"),
       std::nullopt},
      {"reset null", primary_com(pu + "," + wm + R"(,"resets_at":null)"), std::nullopt},
      {"percent a string", primary_com(R"("used_percent":"12",)" + wm + "," + ra), std::nullopt},
      {"percent out of range", primary_com(R"("used_percent":1e400,)" + wm + "," + ra), std::nullopt},
      {"payload repeated", R"({"payload":{"rate_limits":{}},"payload":{"rate_limits":{}}})", std::nullopt},
      {"rate limits repeated", R"({"payload":{"rate_limits":null,"rate_limits":{}}})", std::nullopt},
      {"primary repeated", linha(R"({"primary":)" + kPrimary + R"(,"primary":)" + kPrimary + "}"),
       std::nullopt},
      {"plan repeated", linha(R"({"plan_type":"plus","plan_type":"pro"})"), std::nullopt},
      {"field repeated", primary_com(pu + "," + pu + "," + wm + "," + ra), std::nullopt},
      {"trailing garbage", ambas() + " x", std::nullopt},
      {"two values", ambas() + ambas(), std::nullopt},
      {"truncated", ambas().substr(0, ambas().size() - 3), std::nullopt},
      {"not an object", "[" + ambas() + "]", std::nullopt},
      {"empty", "", std::nullopt},
      {"invalid UTF-8 in a string", "{\"x\":\"\xFF\",\"payload\":{\"rate_limits\":{}}}", std::nullopt},
  };
  // The whole LeituraCodex is compared, with nome labelling a failure and PrintTo above giving the
  // values.
  for (const auto& c : casos)
    EXPECT_EQ(ler_linha_codex(c.linha, kAgora), c.esperado) << c.nome;
}

// Each test gets a fresh temporary root holding an empty sessions folder, removed afterwards.
class Codex : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string modelo = (fs::temp_directory_path() / "zn-codex-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in modelo's buffer, so modelo then holds the created folder's
    // real name.
    ASSERT_NE(mkdtemp(modelo.data()), nullptr);
    raiz_ = modelo;
    sessoes_ = raiz_ / "sessions";
    fs::create_directories(sessoes_);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    fs::remove_all(raiz_, ec);
  }

  // Writes `conteudo` to sessoes_/rel and gives it `segundos` as its
  // modification time.
  fs::path log(const fs::path& rel, const std::string& conteudo, std::int64_t segundos) {
    const fs::path p = sessoes_ / rel;
    // Parent folders are made first so `rel` may be nested, as in 2025/06/15/rollout-fundo.jsonl.
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << conteudo;
    // The time is set after writing, since writing would leave the current time on the file.
    tocar(p, segundos);
    return p;
  }

  // Access and modification times both become `segundos`; with AT_SYMLINK_NOFOLLOW a link's own
  // times change, not its target's.
  static void tocar(const fs::path& p, std::int64_t segundos, int flags = 0) {
    const timespec t[2] = {{static_cast<time_t>(segundos), 0}, {static_cast<time_t>(segundos), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), t, flags), 0) << p;
  }

  LeituraCodex ler() const { return ler_codex_com_plano(sessoes_, kAgora); }

  fs::path raiz_, sessoes_;
};

TEST_F(Codex, TailOf256KiBKeepsTheFirstLineOnlyWhenTheFileFitsWhole) {
  const std::string primeira = ambas();
  // Sized so the file is exactly 262144 bytes: primeira, 1 newline, 262144 - size - 2 x's and 1
  // newline.
  const std::string resto = std::string(262144 - primeira.size() - 2, 'x') + "\n";
  const std::string inteiro = primeira + "\n" + resto;
  ASSERT_EQ(inteiro.size(), 262144u);

  log("rollout-a.jsonl", inteiro, kAgora - 60);
  EXPECT_EQ(ler(), esperada({k5h, kSemanal}, "plus"));

  // One more byte in front: the same bytes are read, but the first piece is
  // now the cut end of a line and is not trusted.
  log("rollout-a.jsonl", " " + inteiro, kAgora - 60);
  // The file is now 262145 bytes, so the 262144-byte tail starts one byte in, and its first line
  // is treated as cut.
  EXPECT_EQ(ler(), kVazia);

  // A line wholly inside the tail of a large file is found.
  log("rollout-a.jsonl", std::string(400000, 'y') + "\n" + ambas("\"pro\"") + "\n", kAgora - 60);
  EXPECT_EQ(ler(), esperada({k5h, kSemanal}, "pro"));
}

// Lines are searched from the end. A line whose rate_limits is null or which fails to parse is
// skipped. A line with rate_limits whose windows are null ends the search with no windows and its
// plan.
TEST_F(Codex, NewestUsableRateLimitLineWins) {
  const std::string outra = linha(R"({"primary":{"used_percent":99,"window_minutes":300,"resets_at":1}})");
  // rate_limits appears here only inside a string value, so the line does not count.
  const std::string sem_limites = R"({"payload":{"type":"message","text":"rate_limits"}})";
  struct Caso {
    std::string nome, conteudo;
    LeituraCodex esperado;
  };
  const Caso casos[] = {
      {"last line counts", outra + "\n" + ambas() + "\n" + sem_limites + "\n",
       esperada({k5h, kSemanal}, "plus")},
      {"null rate limits fall back", ambas() + "\n" + linha("null") + "\n",
       esperada({k5h, kSemanal}, "plus")},
      {"unusable line falls back", ambas() + "\n" + ambas() + "{" + "\n", esperada({k5h, kSemanal}, "plus")},
      {"windows null stop the search", ambas() + "\n" + linha(R"({"primary":null,"plan_type":"team"})"),
       esperada({}, "team")},
      {"CRLF and invalid UTF-8 elsewhere on the line",
       std::string("{\"note\":\"caf\xE9\",") + R"("payload":{"rate_limits":{"primary":)" + kPrimary +
           "}}}\r\n",
       esperada({k5h}, std::nullopt)},
      {"no rate limits at all", sem_limites + "\n" + sem_limites, kVazia},
  };
  for (const auto& c : casos) {
    log("rollout-a.jsonl", c.conteudo, kAgora - 60);
    EXPECT_EQ(ler(), c.esperado) << c.nome;
  }
}

TEST_F(Codex, OnlyTheNewestLogByModificationTimeIsRead) {
  const std::string outra = linha(R"({"primary":{"used_percent":77,"window_minutes":300,"resets_at":5}})");
  const Janela j77{"5h", "Sessão (5 h)", 77, 5, 300, Origem::oficial};
  // Three logs at different depths; the newest by modification time (a/rollout-novo) is the one
  // read.
  log("rollout-raiz.jsonl", outra, kAgora - 300);
  const fs::path fundo = log("2025/06/15/rollout-fundo.jsonl", outra, kAgora - 200);
  log("a/rollout-novo.jsonl", ambas(), kAgora - 100);
  EXPECT_EQ(ler(), esperada({k5h, kSemanal}, "plus"));

  tocar(fundo, kAgora - 10);  // depth and folder names do not matter
  EXPECT_EQ(ler(), esperada({j77}, std::nullopt));

  // Names that are not logs never compete, however new.
  for (const char* nome : {"rollout-x.json", "Rollout-x.jsonl", "x-rollout-y.jsonl", "rollout-x.jsonl.bak",
                           "rollout-\xFF.jsonl"}) {
    log(nome, ambas("\"novo\""), kAgora);
  }
  // A folder named like a log is not a candidate either.
  fs::create_directories(sessoes_ / "rollout-pasta.jsonl");
  EXPECT_EQ(ler(), esperada({j77}, std::nullopt));

  // The newest log without rate limits is the answer: older logs are not consulted.
  log("b/rollout-ultimo.jsonl", R"({"payload":{"type":"message"}})", kAgora - 5);
  EXPECT_EQ(ler(), kVazia);
}

// 604800 s is seven days: age 604799 is read, age 604800 is not, and a time in the future is read.
TEST_F(Codex, LogsOfSevenDaysOrOlderAreIgnored) {
  const fs::path p = log("rollout-a.jsonl", ambas(), kAgora - 604799);
  EXPECT_EQ(ler(), esperada({k5h, kSemanal}, "plus"));
  tocar(p, kAgora - 604800);
  EXPECT_EQ(ler(), kVazia);
  tocar(p, kAgora + 3600);  // a clock ahead of ours is still read
  EXPECT_EQ(ler(), esperada({k5h, kSemanal}, "plus"));
}

TEST_F(Codex, MissingFolderOrUnreadableLogGivesTheEmptyReading) {
  // A sessions folder that does not exist gives the empty reading, not an error.
  EXPECT_EQ(ler_codex_com_plano(raiz_ / "nao-existe", kAgora), kVazia);
  EXPECT_EQ(ler(), kVazia);  // a folder without logs

  // A dangling link and a FIFO with a log's name: neither is read, and the
  // FIFO does not block the reader.
  fs::create_symlink(raiz_ / "sumiu.jsonl", sessoes_ / "rollout-link.jsonl");
  // The dangling link gets a recent time of its own, so it would win were it considered.
  tocar(sessoes_ / "rollout-link.jsonl", kAgora - 10, AT_SYMLINK_NOFOLLOW);
  EXPECT_EQ(ler(), kVazia);
  fs::remove(sessoes_ / "rollout-link.jsonl");
  ASSERT_EQ(mkfifo((sessoes_ / "rollout-fifo.jsonl").c_str(), 0600), 0);
  // The FIFO is the newest entry; it is neither read nor waited on.
  tocar(sessoes_ / "rollout-fifo.jsonl", kAgora - 10);
  EXPECT_EQ(ler(), kVazia);
}

// visitar updates `melhor` in place, starting from whatever it already holds.
TEST_F(Codex, VisitarKeepsTheFirstOnEqualSecondsAndSkipsTimesBefore1970) {
  const fs::path anterior = raiz_ / "outra/rollout-0.jsonl";
  std::optional<std::pair<fs::path, std::int64_t>> melhor{{anterior, kAgora - 100}};
  const fs::path a = log("rollout-a.jsonl", "", kAgora - 100);
  visitar(sessoes_, melhor);
  // A log with the same seconds as the current best does not replace it; only a strictly newer
  // time does.
  EXPECT_EQ(melhor, std::make_pair(anterior, kAgora - 100));

  tocar(a, kAgora - 99);
  visitar(sessoes_, melhor);
  EXPECT_EQ(melhor, std::make_pair(a, kAgora - 99));

  melhor.reset();
  // A negative time is skipped even when there is no best yet.
  tocar(a, -10);
  visitar(sessoes_, melhor);
  EXPECT_EQ(melhor, std::nullopt);
}

TEST_F(Codex, VisitarFollowsDirectoryLinksOnceAndTimesLinksByThemselves) {
  // A link back to the sessions folder must not make the walk endless, and a
  // link to a folder elsewhere is walked.
  fs::create_directories(sessoes_ / "a");
  // This link points back at the sessions folder, forming a cycle the walk must not loop on.
  fs::create_directory_symlink(sessoes_, sessoes_ / "a/volta");
  fs::create_directories(raiz_ / "fora");
  std::ofstream(raiz_ / "fora/rollout-f.jsonl") << "";
  tocar(raiz_ / "fora/rollout-f.jsonl", kAgora - 50);
  fs::create_directory_symlink(raiz_ / "fora", sessoes_ / "a/ligada");
  // An older plain log, so the file reached through the outside link must win.
  log("rollout-velho.jsonl", "", kAgora - 500);

  std::optional<std::pair<fs::path, std::int64_t>> melhor;
  visitar(sessoes_, melhor);
  // The winner is reported by its path through the link, not by its target's path.
  EXPECT_EQ(melhor, std::make_pair(sessoes_ / "a/ligada/rollout-f.jsonl", kAgora - 50));

  // A log entry that is a link counts with the link's own time.
  std::ofstream(raiz_ / "alvo.jsonl") << ambas();
  tocar(raiz_ / "alvo.jsonl", kAgora - 5000);
  fs::create_symlink(raiz_ / "alvo.jsonl", sessoes_ / "rollout-l.jsonl");
  // The link is newer than its target (kAgora - 5000), and the link's time is what counts.
  tocar(sessoes_ / "rollout-l.jsonl", kAgora - 1, AT_SYMLINK_NOFOLLOW);
  melhor.reset();
  visitar(sessoes_, melhor);
  EXPECT_EQ(melhor, std::make_pair(sessoes_ / "rollout-l.jsonl", kAgora - 1));
  EXPECT_EQ(ler(), esperada({k5h, kSemanal}, "plus"));  // and its target is read
}

}  // namespace
}  // namespace zn
