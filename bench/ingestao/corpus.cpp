/*
 * Builds a reproducible tree of synthetic Claude and Codex JSONL session logs for ingestion
 * benchmarks. A single seeded splitmix64 generator drives every choice; Texto uses it once to
 * build a pool of pre-escaped words, and later draws cut slices from that pool. Gerador loops,
 * drawing a log-uniform target size, and writes one session file per pass through claude, codex or
 * denso. Each of these accumulates lines in an Arquivo, which adds occasional defects, and gravar
 * writes the file and counts it. All randomness flows through one stream in a fixed call order, so
 * adding, removing or reordering any draw changes every later byte.
 */
#include "corpus.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace zn::bench {
namespace {

namespace fs = std::filesystem;

// splitmix64: small, fast and the same everywhere.
class Aleatorio {
 public:
  explicit Aleatorio(std::uint64_t semente) : s_(semente) {}
  // The only state is the 64-bit counter, which is advanced by a constant on each call and then
  // mixed.
  std::uint64_t proximo() {
    std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Inclusive on both ends and needs a <= b: entre(1, 4) is proximo() % 4 + 1, one of 1 to 4.
  std::uint64_t entre(std::uint64_t a, std::uint64_t b) { return a + proximo() % (b - a + 1); }
  // Keeps the top 53 bits and scales them into [0, 1), so chance(0.05) is true for about one call
  // in 20.
  bool chance(double p) { return static_cast<double>(proximo() >> 11) * 0x1.0p-53 < p; }
  // Log-uniform: as many sessions of 10 KB to 100 KB as of 1 MB to 10 MB.
  std::uint64_t log_uniforme(std::uint64_t a, std::uint64_t b) {
    // u in [0, 1) is interpolated in log space and then truncated. With a = 100 and b = 10000, u =
    // 0.5 gives exp of the mean of the logs, 1000.
    const double u = static_cast<double>(proximo() >> 11) * 0x1.0p-53;
    return static_cast<std::uint64_t>(
        std::exp(std::log(double(a)) + u * (std::log(double(b)) - std::log(double(a)))));
  }
  // Picks one element of a non-empty array by taking proximo() modulo N.
  template <class T, std::size_t N>
  const T& um(const std::array<T, N>& v) {
    return v[proximo() % N];
  }

 private:
  std::uint64_t s_;
};

// Entries are already JSON-escaped: the source "\\n" is the two characters backslash and n. Every
// word can therefore go inside a JSON string as is, and the list mixes ASCII, accented and
// multibyte UTF-8 text.
constexpr std::array<std::string_view, 60> kPalavras = {"the",
                                                        "function",
                                                        "returns",
                                                        "value",
                                                        "when",
                                                        "error",
                                                        "config",
                                                        "build",
                                                        "test",
                                                        "file",
                                                        "src/main.rs",
                                                        "const",
                                                        "let",
                                                        "import",
                                                        "from",
                                                        "async",
                                                        "await",
                                                        "struct",
                                                        "impl",
                                                        "fn",
                                                        "return",
                                                        "if",
                                                        "else",
                                                        "for",
                                                        "while",
                                                        "match",
                                                        "None",
                                                        "Some(x)",
                                                        "0x1f",
                                                        "42",
                                                        "3.14",
                                                        "TODO:",
                                                        "#include",
                                                        "<vector>",
                                                        "std::string",
                                                        "git",
                                                        "commit",
                                                        "diff",
                                                        "@@",
                                                        "+++",
                                                        "---",
                                                        "ação",
                                                        "configuração",
                                                        "não",
                                                        "você",
                                                        "função",
                                                        "está",
                                                        "日本語",
                                                        "测试",
                                                        "데이터",
                                                        "🚀",
                                                        "✅",
                                                        "→",
                                                        "\\n",
                                                        "\\n    ",
                                                        "\\t",
                                                        "\\\"quoted\\\"",
                                                        "C:\\\\path",
                                                        "\\u001b[32m",
                                                        "\\u001b[0m"};

// A few megabytes of text, already escaped for a JSON string, cut only at
// word starts so that a slice never splits an escape or a character.
class Texto {
 public:
  // Appends word plus space until the pool reaches 8 MiB, recording each word's start offset. The
  // extra 64 reserved bytes leave room for the last word's overshoot.
  explicit Texto(Aleatorio& a) {
    pool_.reserve(kTamanho + 64);
    while (pool_.size() < kTamanho) {
      inicios_.push_back(pool_.size());
      pool_ += a.um(kPalavras);
      pool_ += ' ';
    }
  }
  // About `tamanho` bytes (never less than one word).
  std::string_view fatia(Aleatorio& a, std::uint64_t tamanho) const {
    // The clamp to half the pool and the start drawn from the first half of the word starts keep
    // most of the slice's length inside the pool.
    tamanho = std::min<std::uint64_t>(tamanho, kTamanho / 2);
    const std::size_t i = a.proximo() % (inicios_.size() / 2);
    const std::size_t de = inicios_[i];
    // The search begins after word i, so the slice ends at the first word start at or past de +
    // tamanho. It always holds at least one whole word and its trailing space. Example: starts 0,
    // 4, 13 with de = 0 and tamanho 5 give a 13-byte slice.
    const auto fim =
        std::lower_bound(inicios_.begin() + static_cast<std::ptrdiff_t>(i) + 1, inicios_.end(), de + tamanho);
    return std::string_view(pool_).substr(de, *fim - de);
  }

 private:
  static constexpr std::size_t kTamanho = std::size_t{8} << 20;
  std::string pool_;
  std::vector<std::size_t> inicios_;
};

// n characters drawn independently from the alphabet; n <= 0 gives an empty string.
std::string aleatorio_em(Aleatorio& a, std::string_view alfabeto, int n) {
  std::string s;
  for (int i = 0; i < n; ++i)
    s += alfabeto[a.proximo() % alfabeto.size()];
  return s;
}

// Groups of 8-4-4-4-12 hex digits, with the first digit of the third group fixed at 4 and of the
// fourth at a; the rest is random.
std::string uuid(Aleatorio& a) {
  constexpr std::string_view hex = "0123456789abcdef";
  return aleatorio_em(a, hex, 8) + "-" + aleatorio_em(a, hex, 4) + "-4" + aleatorio_em(a, hex, 3) + "-a" +
         aleatorio_em(a, hex, 3) + "-" + aleatorio_em(a, hex, 12);
}

constexpr std::string_view kBase62 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Formats non-negative milliseconds since the epoch as an ISO-8601 UTC string with milliseconds. s
// / 86400 counts days through sys_days, and the remainder r gives the clock: r = 3661 prints
// 01:01:01, and ms % 1000 = 1 adds .001.
std::string instante(std::int64_t ms) {
  const std::int64_t s = ms / 1000;
  const auto dias = std::chrono::sys_days(std::chrono::days(s / 86400));
  const std::chrono::year_month_day d(dias);
  const std::int64_t r = s % 86400;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02lld:%02lld:%02lld.%03lldZ", int(d.year()),
                unsigned(d.month()), unsigned(d.day()), static_cast<long long>(r / 3600),
                static_cast<long long>(r / 60 % 60), static_cast<long long>(r % 60),
                static_cast<long long>(ms % 1000));
  return buf;
}

// Most tool results are small; some are big and a very few huge.
std::uint64_t tamanho_de_resultado(Aleatorio& a) {
  // About 0.15% of results are 1 to 2.5 MiB, about 12% of the rest are 20 to 200 KiB, and all
  // others are 200 to 5000 bytes.
  if (a.chance(0.0015)) return a.entre(1 << 20, 5 << 19);
  if (a.chance(0.12)) return a.entre(20 << 10, 200 << 10);
  return a.entre(200, 5000);
}

// Writes lines, with the file's line end, and the odd defect real logs have.
class Arquivo {
 public:
  Arquivo(Aleatorio& a, bool crlf) : a_(a), fim_(crlf ? "\r\n" : "\n") {}
  // Every call draws two chances whether or not they fire, so the stream advances the same way on
  // each line.
  void linha(const std::string& json) {
    // About 0.4% of lines get an empty line before them.
    if (a_.chance(0.004)) {
      texto_ += fim_;  // blank
    }
    if (a_.chance(0.003)) {
      // About 0.3% of lines are preceded by the first half of the same JSON, ended as a line of
      // its own.
      texto_.append(json, 0, json.size() / 2);  // a line cut short by a crash
      texto_ += fim_;
    }
    texto_ += json;
    texto_ += fim_;
  }
  // The last line is being written as the log is read.
  void inacabada(const std::string& json) { texto_.append(json, 0, json.size() / 3); }
  std::uint64_t tamanho() const { return texto_.size(); }
  const std::string& texto() const { return texto_; }

 private:
  Aleatorio& a_;
  std::string_view fim_;
  std::string texto_;
};

struct Projeto {
  std::string pasta;  // the folder name Claude derives from the path
  std::string cwd;
};

class Gerador {
 public:
  // a_ is declared before texto_, so it is seeded before Texto's constructor draws from it. The
  // index suffix keeps all 40 project names distinct even when stems repeat.
  Gerador(const fs::path& raiz, const ParametrosCorpus& p) : raiz_(raiz), p_(p), a_(p.semente), texto_(a_) {
    for (int i = 0; i < 40; ++i) {
      const std::string nome = std::string(a_.um(std::array<std::string_view, 6>{
                                   "api", "web", "medidor", "dados", "infra", "ferramentas"})) +
                               "-" + std::to_string(i);
      projetos_.push_back({"-home-dev-projetos-" + nome, "/home/dev/projetos/" + nome});
    }
  }

  // Stops when the byte target is reached or, if arquivos is non-zero, the file count is reached.
  // Each file can overshoot its own target by its last lines, so the total can exceed p_.bytes by
  // up to one file.
  Corpus gerar() {
    while (c_.bytes < p_.bytes && (p_.arquivos == 0 || c_.arquivos < p_.arquivos)) {
      const std::uint64_t alvo = a_.log_uniforme(p_.menor_arquivo, p_.maior_arquivo);
      // The CRLF flag is drawn on every pass, even when denso ignores it, so the same stream shape
      // holds in both modes.
      const bool crlf = a_.chance(0.05);
      if (p_.denso) {
        denso(alvo, a_.chance(p_.fracao_codex));
      } else if (a_.chance(p_.fracao_codex)) {
        codex(alvo, crlf);
      } else {
        claude(alvo, crlf);
      }
    }
    return c_;
  }

 private:
  // Creates the parent folders first; the file is counted only when fopen succeeds.
  void gravar(const fs::path& caminho, const std::string& texto) {
    fs::create_directories(caminho.parent_path());
    std::FILE* f = std::fopen(caminho.c_str(), "wb");
    if (f == nullptr) return;
    std::fwrite(texto.data(), 1, texto.size(), f);
    std::fclose(f);
    c_.bytes += texto.size();
    ++c_.arquivos;
  }

  std::string uso_claude() {
    return R"({"input_tokens":)" + std::to_string(a_.entre(1, 60)) + R"(,"cache_creation_input_tokens":)" +
           std::to_string(a_.entre(0, 8000)) + R"(,"cache_read_input_tokens":)" +
           std::to_string(a_.entre(0, 180000)) + R"(,"output_tokens":)" + std::to_string(a_.entre(1, 3000)) +
           R"(,"service_tier":"standard"})";
  }

  // Returns an open JSON object ending in a comma; the caller appends the message, and carimbo
  // closes it.
  std::string cabeca_claude(const Projeto& pr, const std::string& sessao, const std::string& tipo) {
    return R"({"parentUuid":")" + uuid(a_) + R"(","isSidechain":false,"userType":"external","cwd":")" +
           pr.cwd + R"(","sessionId":")" + sessao + R"(","version":"1.0.)" +
           std::to_string(a_.entre(30, 99)) + R"(","gitBranch":"main","type":")" + tipo + R"(",)";
  }

  void claude(std::uint64_t alvo, bool crlf) {
    const Projeto& pr = projetos_[a_.proximo() % projetos_.size()];
    const std::string sessao = uuid(a_);
    Arquivo arq(a_, crlf);
    // A fixed base instant plus up to 300 days, so sessions spread over that span.
    std::int64_t ms = 1'735'689'600'000 + static_cast<std::int64_t>(a_.entre(0, 300LL * 86'400'000));
    // Each call moves the clock forward 0.2 to 90 s, so timestamps rise line by line within the
    // file.
    const auto carimbo = [&] {
      ms += static_cast<std::int64_t>(a_.entre(200, 90'000));
      return R"(,"uuid":")" + uuid(a_) + R"(","timestamp":")" + instante(ms) + "\"}";
    };

    // A fork starts by replaying the messages of an earlier session.
    if (!anteriores_.empty() && a_.chance(0.06)) {
      const std::vector<std::string>& origem = anteriores_[a_.proximo() % anteriores_.size()];
      const std::size_t n = a_.entre(1, origem.size());
      for (std::size_t i = 0; i < n; ++i)
        arq.linha(origem[i]);
    }
    std::vector<std::string> guardadas;
    std::string ultima;
    const auto escrever = [&](std::string l) {
      arq.linha(l);
      // Keeps up to 200 lines under 8 KiB each as replay material for later forks; ultima holds
      // the last line for the unfinished copy.
      if (guardadas.size() < 200 && l.size() < (8 << 10)) guardadas.push_back(l);
      ultima = std::move(l);
    };

    const std::array<std::string_view, 4> modelos = {"claude-sonnet-4-5-20250929", "claude-opus-4-1-20250805",
                                                     "claude-haiku-4-5-20251001", "claude-sonnet-4-20250514"};
    // Each pass writes a user prompt and then 1 to 4 assistant rounds, and the file stops growing
    // once it reaches alvo.
    while (arq.tamanho() < alvo) {
      escrever(cabeca_claude(pr, sessao, "user") + R"("message":{"role":"user","content":")" +
               std::string(texto_.fatia(a_, a_.entre(100, 2000))) + "\"}" + carimbo());
      const int rodadas = static_cast<int>(a_.entre(1, 4));
      for (int r = 0; r < rodadas && arq.tamanho() < alvo; ++r) {
        // id, model and usage are fixed per round, so every block of a round repeats the same
        // message id and usage on consecutive lines.
        const std::string id = "msg_01" + aleatorio_em(a_, kBase62, 22);
        const std::string modelo(a_.um(modelos));
        const std::string uso = uso_claude();
        const int blocos = static_cast<int>(a_.entre(1, 3));
        std::string ferramenta;
        for (int b = 0; b < blocos; ++b) {
          std::string conteudo;
          // Only the last block can be a tool call, with about 70% odds; a tool result line
          // follows it.
          if (b + 1 == blocos && a_.chance(0.7)) {
            ferramenta = "toolu_01" + aleatorio_em(a_, kBase62, 22);
            conteudo = R"({"type":"tool_use","id":")" + ferramenta +
                       R"(","name":"Bash","input":{"command":")" +
                       std::string(texto_.fatia(a_, a_.entre(50, 800))) + "\"}}";
          } else {
            conteudo =
                R"({"type":"text","text":")" + std::string(texto_.fatia(a_, a_.entre(300, 4000))) + "\"}";
          }
          escrever(cabeca_claude(pr, sessao, "assistant") + R"("message":{"id":")" + id +
                   R"(","type":"message","role":"assistant","model":")" + modelo + R"(","content":[)" +
                   conteudo + R"(],"stop_reason":null,"stop_sequence":null,"usage":)" + uso +
                   R"(},"requestId":"req_011)" + aleatorio_em(a_, kBase62, 21) + "\"" + carimbo());
        }
        if (!ferramenta.empty()) {
          const std::string saida(texto_.fatia(a_, tamanho_de_resultado(a_)));
          escrever(cabeca_claude(pr, sessao, "user") +
                   R"("message":{"role":"user","content":[{"tool_use_id":")" + ferramenta +
                   R"(","type":"tool_result","content":")" + saida +
                   R"(","is_error":false}]},"toolUseResult":{"stdout":")" +
                   std::string(saida.substr(0, std::min<std::size_t>(saida.size(), 400))) +
                   R"(","stderr":"","interrupted":false})" + carimbo());
        }
      }
      // About 2% of turns add a summary line that carries none of the header fields.
      if (a_.chance(0.02)) {
        escrever(R"({"type":"summary","summary":")" + std::string(texto_.fatia(a_, 60)) +
                 R"(","leafUuid":")" + uuid(a_) + "\"}");
      }
    }
    // One file in ten ends with a truncated copy of its last line.
    if (a_.chance(0.1)) arq.inacabada(ultima);
    // At most 32 sessions are kept as fork sources, from the first files that produced lines.
    if (anteriores_.size() < 32 && !guardadas.empty()) anteriores_.push_back(std::move(guardadas));
    gravar(raiz_ / "claude" / pr.pasta / (sessao + ".jsonl"), arq.texto());
  }

  // Writes both rate-limit percentages as a random integer followed by ".0", so they read as
  // decimals.
  std::string token_count(std::int64_t ms, const std::string& total, const std::string& ultimo) {
    return R"({"timestamp":")" + instante(ms) +
           R"(","type":"event_msg","payload":{"type":"token_count","info":{"total_token_usage":)" + total +
           R"(,"last_token_usage":)" + ultimo +
           R"(,"model_context_window":272000},"rate_limits":{"primary":{"used_percent":)" +
           std::to_string(a_.entre(0, 99)) +
           R"(.0,"window_minutes":300,"resets_in_seconds":3600},"secondary":{"used_percent":)" +
           std::to_string(a_.entre(0, 99)) + R"(.0,"window_minutes":10080,"resets_in_seconds":86400}}}})";
  }

  // total_tokens is entrada + saida only: 1000 in and 200 out give 1200, whatever the cache and
  // reasoning counts.
  static std::string contagem(std::int64_t entrada, std::int64_t cache, std::int64_t saida,
                              std::int64_t raciocinio) {
    return R"({"input_tokens":)" + std::to_string(entrada) + R"(,"cached_input_tokens":)" +
           std::to_string(cache) + R"(,"output_tokens":)" + std::to_string(saida) +
           R"(,"reasoning_output_tokens":)" + std::to_string(raciocinio) + R"(,"total_tokens":)" +
           std::to_string(entrada + saida) + "}";
  }

  void codex(std::uint64_t alvo, bool crlf) {
    const Projeto& pr = projetos_[a_.proximo() % projetos_.size()];
    Arquivo arq(a_, crlf);
    std::int64_t ms = 1'735'689'600'000 + static_cast<std::int64_t>(a_.entre(0, 300LL * 86'400'000));
    // inicio is taken before any line advances ms; it dates both the meta line and the file path.
    const std::string inicio = instante(ms);
    const auto agora = [&] {
      ms += static_cast<std::int64_t>(a_.entre(100, 60'000));
      return instante(ms);
    };
    const std::string id = uuid(a_);
    arq.linha(R"({"timestamp":")" + agora() + R"(","type":"session_meta","payload":{"id":")" + id +
              R"(","timestamp":")" + inicio + R"(","cwd":")" + pr.cwd +
              R"(","originator":"codex_cli_rs","cli_version":"0.46.0","instructions":")" +
              std::string(texto_.fatia(a_, a_.entre(2000, 8000))) + R"(","git":{"commit_hash":")" +
              aleatorio_em(a_, "0123456789abcdef", 40) +
              R"(","branch":"main","repository_url":"git@example.com:dev/projeto.git"}}})");
    // A token_count event whose info is null, so it carries no usage.
    arq.linha(
        R"({"timestamp":")" + agora() +
        R"(","type":"event_msg","payload":{"type":"token_count","info":null,)" +
        R"("rate_limits":{"primary":{"used_percent":1.0,"window_minutes":300,"resets_in_seconds":9000}}}})");

    std::int64_t entrada = 0, cache = 0, saida = 0, raciocinio = 0;
    std::string ultimo;
    const std::array<std::string_view, 3> modelos = {"gpt-5-codex", "gpt-5", "gpt-5.1-codex"};
    while (arq.tamanho() < alvo) {
      arq.linha(R"({"timestamp":")" + agora() + R"(","type":"turn_context","payload":{"cwd":")" + pr.cwd +
                R"(","approval_policy":"on-request","sandbox_policy":{"mode":"workspace-write"},"model":")" +
                std::string(a_.um(modelos)) + R"(","effort":"medium","summary":"auto"}})");
      // The same prompt text goes into both the response item and the user_message event.
      const std::string pedido(texto_.fatia(a_, a_.entre(100, 2000)));
      arq.linha(
          R"({"timestamp":")" + agora() +
          R"(","type":"response_item","payload":{"type":"message","role":"user","content":[{"type":"input_text","text":")" +
          pedido + R"("}]}})");
      arq.linha(R"({"timestamp":")" + agora() +
                R"(","type":"event_msg","payload":{"type":"user_message","message":")" + pedido +
                R"(","kind":"plain"}})");
      const int chamadas = static_cast<int>(a_.entre(1, 5));
      for (int c = 0; c < chamadas && arq.tamanho() < alvo; ++c) {
        arq.linha(
            R"({"timestamp":")" + agora() +
            R"(","type":"response_item","payload":{"type":"reasoning","summary":[{"type":"summary_text","text":")" +
            std::string(texto_.fatia(a_, a_.entre(100, 600))) + R"("}],"encrypted_content":")" +
            aleatorio_em(a_, kBase62, static_cast<int>(a_.entre(1000, 4000))) + R"("}})");
        const std::string chamada = "call_" + aleatorio_em(a_, kBase62, 24);
        arq.linha(
            R"({"timestamp":")" + agora() +
            R"(","type":"response_item","payload":{"type":"function_call","name":"shell","arguments":"{\"command\":[\"bash\",\"-lc\",\"rg -n )" +
            aleatorio_em(a_, kBase62, 12) + R"(\"],\"workdir\":\")" + pr.cwd + R"(\"}","call_id":")" +
            chamada + R"("}})");
        arq.linha(R"({"timestamp":")" + agora() +
                  R"(","type":"response_item","payload":{"type":"function_call_output","call_id":")" +
                  chamada + R"(","output":")" + std::string(texto_.fatia(a_, tamanho_de_resultado(a_))) +
                  R"("}})");

        // Input is 2000 to 120000 tokens, with 50 to 95% of it cached; reasoning is half the
        // output. e = 10000 at 60 gives k = 6000, and s = 301 gives r = 150.
        const std::int64_t e = static_cast<std::int64_t>(a_.entre(2000, 120000));
        const std::int64_t k = e * static_cast<std::int64_t>(a_.entre(50, 95)) / 100;
        const std::int64_t s = static_cast<std::int64_t>(a_.entre(10, 4000));
        const std::int64_t r = s / 2;
        entrada += e;
        cache += k;
        saida += s;
        raciocinio += r;
        ultimo = contagem(e, k, s, r);
        // The running sums cover the whole rollout, so each event carries a larger total next to
        // that call's own counts.
        const std::string evento = token_count(ms, contagem(entrada, cache, saida, raciocinio), ultimo);
        arq.linha(evento);
        // The agent sometimes writes the same total twice.
        if (a_.chance(0.2)) arq.linha(evento);
      }
      arq.linha(R"({"timestamp":")" + agora() +
                R"(","type":"event_msg","payload":{"type":"agent_message","message":")" +
                std::string(texto_.fatia(a_, a_.entre(200, 3000))) + R"("}})");
    }
    // The unfinished event's total is one more than the last complete one, so it is not a repeat
    // of it.
    if (a_.chance(0.1))
      arq.inacabada(token_count(ms, contagem(entrada + 1, cache, saida, raciocinio), ultimo));

    // inicio has the form date "T" time, so characters 0–9 are the date and 11–18 the clock.
    // Colons become dashes for the file name under codex/year/month/day.
    const std::string data = inicio.substr(0, 10);
    std::string hora = inicio.substr(11, 8);
    std::replace(hora.begin(), hora.end(), ':', '-');
    gravar(raiz_ / "codex" / data.substr(0, 4) / data.substr(5, 2) / data.substr(8, 2) /
               ("rollout-" + data + "T" + hora + "-" + id + ".jsonl"),
           arq.texto());
  }

  // A session of token lines only: Claude messages with their usage and
  // nothing else, or a Codex rollout of turn contexts and "token_count"
  // events with a new total each.
  void denso(std::uint64_t alvo, bool e_codex) {
    // A dense session: no CRLF, but Arquivo can still add blank and cut lines.
    const Projeto& pr = projetos_[a_.proximo() % projetos_.size()];
    const std::string sessao = uuid(a_);
    Arquivo arq(a_, false);
    std::int64_t ms = 1'735'689'600'000 + static_cast<std::int64_t>(a_.entre(0, 300LL * 86'400'000));
    if (!e_codex) {
      // Claude lines hold only type, cwd, timestamp and a message with a new id, one model and
      // usage, and no content.
      while (arq.tamanho() < alvo) {
        ms += static_cast<std::int64_t>(a_.entre(200, 90'000));
        arq.linha(R"({"type":"assistant","cwd":")" + pr.cwd + R"(","timestamp":")" + instante(ms) +
                  R"(","message":{"id":"msg_01)" + aleatorio_em(a_, kBase62, 22) +
                  R"(","model":"claude-sonnet-4-5-20250929","usage":{"input_tokens":)" +
                  std::to_string(a_.entre(1, 60)) + R"(,"cache_creation_input_tokens":)" +
                  std::to_string(a_.entre(0, 8000)) + R"(,"cache_read_input_tokens":)" +
                  std::to_string(a_.entre(0, 180000)) + R"(,"output_tokens":)" +
                  std::to_string(a_.entre(1, 3000)) + "}}}");
      }
      gravar(raiz_ / "claude" / pr.pasta / (sessao + ".jsonl"), arq.texto());
      return;
    }
    // One meta line, then per step a 5% chance of a turn_context and always one token_count with
    // new cumulative totals.
    const std::string inicio = instante(ms);
    arq.linha(R"({"timestamp":")" + inicio + R"(","type":"session_meta","payload":{"id":")" + sessao +
              R"(","cwd":")" + pr.cwd + R"("}})");
    std::int64_t entrada = 0, cache = 0, saida = 0;
    while (arq.tamanho() < alvo) {
      ms += static_cast<std::int64_t>(a_.entre(100, 60'000));
      if (a_.chance(0.05)) {
        arq.linha(R"({"timestamp":")" + instante(ms) + R"(","type":"turn_context","payload":{"cwd":")" +
                  pr.cwd + R"(","model":"gpt-5-codex"}})");
      }
      const std::int64_t e = static_cast<std::int64_t>(a_.entre(2000, 120000));
      const std::int64_t k = e * static_cast<std::int64_t>(a_.entre(50, 95)) / 100;
      const std::int64_t s = static_cast<std::int64_t>(a_.entre(10, 4000));
      entrada += e;
      cache += k;
      saida += s;
      // This shorter form omits reasoning and total_tokens.
      const auto curta = [](std::int64_t x, std::int64_t y, std::int64_t z) {
        return R"({"input_tokens":)" + std::to_string(x) + R"(,"cached_input_tokens":)" + std::to_string(y) +
               R"(,"output_tokens":)" + std::to_string(z) + "}";
      };
      arq.linha(R"({"timestamp":")" + instante(ms) +
                R"(","type":"event_msg","payload":{"type":"token_count","info":{"total_token_usage":)" +
                curta(entrada, cache, saida) + R"(,"last_token_usage":)" + curta(e, k, s) + "}}}");
    }
    // Dense rollouts go under codex/year only, one folder level less than codex() uses.
    gravar(
        raiz_ / "codex" / inicio.substr(0, 4) / ("rollout-" + inicio.substr(0, 10) + "-" + sessao + ".jsonl"),
        arq.texto());
  }

  fs::path raiz_;
  ParametrosCorpus p_;
  Aleatorio a_;
  Texto texto_;
  std::vector<Projeto> projetos_;
  // Kept lines of up to 32 earlier Claude sessions, read by later forks.
  std::vector<std::vector<std::string>> anteriores_;
  // Running file and byte counts, updated only by gravar.
  Corpus c_;
};

}  // namespace

// A fresh Gerador per call restarts the stream from p.semente, so equal parameters give equal
// output.
Corpus gerar_corpus(const fs::path& raiz, const ParametrosCorpus& p) {
  Gerador g(raiz, p);
  return g.gerar();
}

}  // namespace zn::bench
