/*
 * Checks the fixed texts of the formato layer in Portuguese and English, pct truncation, mensagem
 * for each reading state, the colour of each band, and the shell script that
 * script_confirmar_pasta writes. Each case is a Caso whose text is produced by a lambda, and
 * conferir runs that lambda once per language through em. em sets the global language and always
 * puts Portuguese back afterwards. The last test writes the script to disk and runs it to prove
 * that its quoting survives a real shell.
 */
#include "zn/formato.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>

#include "../../../core/usage/tests/apoio/ambiente.hpp"
#include "zn/idioma.hpp"
#include "zn/usage/limites.hpp"

namespace zn::formato {
namespace {

// Runs `corpo` with the core language set to `idioma`, then puts Portuguese back.
std::string em(Idioma idioma, const std::function<std::string()>& corpo) {
  // em restores Portuguese whichever language it ran in, so calls can nest inside the expected
  // values and the state stays the same between cases.
  definir(idioma);
  std::string r = corpo();
  definir(Idioma::pt);
  return r;
}

// Turns an absent text into a visible marker, so that none can be told apart from an empty string.
std::string ou_nada(const std::optional<std::string>& s) {
  return s.value_or("<none>");
}

struct Caso {
  const char* nome;
  std::function<std::string()> texto;
  std::string pt;
  std::string en;
};

void conferir(const std::vector<Caso>& casos) {
  for (const Caso& c : casos) {
    EXPECT_EQ(em(Idioma::pt, c.texto), c.pt) << c.nome;
    EXPECT_EQ(em(Idioma::en, c.texto), c.en) << c.nome;
  }
}

// A reading at time 0, with an optional five-hour window at 10 % that resets at 100. mensagem
// depends on whether that window is there.
Leitura leitura(Provedor p, EstadoLeitura e, bool com_janela) {
  Leitura l{p, {}, 0, std::move(e), true};
  if (com_janela) l.janelas.push_back(Janela{"5h", "Sessão (5 h)", 10, 100, 300, Origem::oficial});
  return l;
}

// The expected durations come from formatar_duracao in the same language, so only the words around
// them are tested. A reset of zero or less reads as a new window.
TEST(Formato, FixedTextsInBothLanguages) {
  // Durations come from the core; only the words around them are ours.
  const auto d = [](std::int64_t s) { return formatar_duracao(s); };
  conferir({
      {"reinicio 0", [] { return reinicio(0); }, "janela nova", "new window"},
      {"reinicio -30", [] { return reinicio(-30); }, "janela nova", "new window"},
      {"reinicio 1", [] { return reinicio(1); }, "reinicia em " + em(Idioma::pt, [&] { return d(1); }),
       "resets in " + em(Idioma::en, [&] { return d(1); })},
      {"reinicio 5400", [] { return reinicio(5400); },
       "reinicia em " + em(Idioma::pt, [&] { return d(5400); }),
       "resets in " + em(Idioma::en, [&] { return d(5400); })},
      {"lido 0", [] { return lido(0); }, "lido há " + em(Idioma::pt, [&] { return d(0); }),
       "read " + em(Idioma::en, [&] { return d(0); }) + " ago"},
      {"lido 90", [] { return lido(90); }, "lido há " + em(Idioma::pt, [&] { return d(90); }),
       "read " + em(Idioma::en, [&] { return d(90); }) + " ago"},
      {"selo bom", [] { return selo(Faixa::bom); }, "Bom", "Good"},
      {"selo atencao", [] { return selo(Faixa::atencao); }, "Atenção", "Caution"},
      {"selo acima", [] { return selo(Faixa::acima); }, "Acima", "Over"},
      {"origem estimado", [] { return ou_nada(rotulo_origem(Origem::estimado)); }, "estimado", "estimated"},
      {"origem oficial", [] { return ou_nada(rotulo_origem(Origem::oficial)); }, "<none>", "<none>"},
      {"nome claude", [] { return nome(Provedor::claude); }, "Claude", "Claude"},
      {"nome codex", [] { return nome(Provedor::codex); }, "Codex", "Codex"},
      {"nome antigravity", [] { return nome(Provedor::antigravity); }, "Antigravity", "Antigravity"},
  });
}

// Truncation toward zero means -0.5 gives "0%" with no sign, and -3.7 gives "-3%".
TEST(Formato, PctTruncatesTowardZero) {
  const std::pair<double, const char*> casos[] = {
      {0.0, "0%"},     {79.9, "79%"}, {79.0, "79%"}, {100.0, "100%"},
      {150.4, "150%"}, {-0.5, "0%"},  {-3.7, "-3%"},
  };
  for (const auto& [valor, esperado] : casos)
    EXPECT_EQ(pct(valor), esperado) << valor;
}

// With windows present, ok and tempoEsgotado give no message. An empty version still prints the
// parenthesised version text.
TEST(Formato, MensagemByStateInBothLanguages) {
  using E = EstadoLeitura;
  const auto msg = [](Provedor p, E e, bool janelas) {
    return [=] { return ou_nada(mensagem(leitura(p, e, janelas))); };
  };
  conferir({
      {"ok with windows", msg(Provedor::claude, E::ok(), true), "<none>", "<none>"},
      {"ok without", msg(Provedor::claude, E::ok(), false), "sem uso recente", "no recent usage"},
      {"naoInstalado", msg(Provedor::antigravity, E::naoInstalado(), true), "Antigravity não encontrado",
       "Antigravity not found"},
      {"naoLogado", msg(Provedor::claude, E::naoLogado(), false), "Entre no Claude para ver o uso",
       "Sign in to Claude to see usage"},
      {"telaDesconhecida", msg(Provedor::claude, E::telaDesconhecida(), true), "Não consegui ler o /usage",
       "Couldn't read /usage"},
      {"telaDesconhecida 2.1", msg(Provedor::claude, E::telaDesconhecida("2.1.0"), false),
       "Não consegui ler o /usage (versão 2.1.0)", "Couldn't read /usage (version 2.1.0)"},
      {"telaDesconhecida empty version", msg(Provedor::claude, E::telaDesconhecida(""), false),
       "Não consegui ler o /usage (versão )", "Couldn't read /usage (version )"},
      {"tempoEsgotado with windows", msg(Provedor::codex, E::tempoEsgotado(), true), "<none>", "<none>"},
      {"tempoEsgotado without", msg(Provedor::codex, E::tempoEsgotado(), false),
       "O Codex não respondeu ao /usage; tento de novo em instantes",
       "Codex didn't respond to /usage; trying again shortly"},
      {"pastaNaoConfiavel", msg(Provedor::claude, E::pastaNaoConfiavel(), true),
       "Confirme a pasta do medidor no Claude uma vez", "Confirm the meter's folder in Claude once"},
  });
}

TEST(Formato, CorOfEveryBand) {
  EXPECT_EQ(cor(Faixa::bom), CorFaixa::verde);
  EXPECT_EQ(cor(Faixa::atencao), CorFaixa::ambar);
  EXPECT_EQ(cor(Faixa::acima), CorFaixa::vermelho);
}

// Each path is wrapped in single quotes. An embedded quote becomes '\'', which closes the quotes,
// adds an escaped quote and reopens them. The shell given goes into the first line with -l.
TEST(Formato, ScriptConfirmarPastaQuotesBothPaths) {
  EXPECT_EQ(script_confirmar_pasta("/home/a/sonda", "/usr/bin/claude", "/bin/zsh"),
            "#!/bin/zsh -l\ncd '/home/a/sonda' && '/usr/bin/claude'\n");
  EXPECT_EQ(script_confirmar_pasta("/tmp/it's", "/opt/o'k/agy", "/bin/bash"),
            "#!/bin/bash -l\ncd '/tmp/it'\\''s' && '/opt/o'\\''k/agy'\n");
}

// /bin/pwd stands in for the program, so the script's output is the folder it changed into. The
// folder name holds a quote, spaces and $( ), none of which may be expanded.
TEST(Formato, ScriptConfirmarPastaRunsInAFolderWithQuotesAndSpaces) {
  teste::PastaTemporaria tmp;
  const auto pasta = tmp / "it's a $(folder)";
  std::filesystem::create_directories(pasta);
  const auto script = tmp / "confirmar-pasta-claude.command";
  teste::escrever_arquivo(script, script_confirmar_pasta(pasta.string(), "/bin/pwd", "/bin/sh"));
  ASSERT_EQ(::chmod(script.c_str(), 0755), 0);

  // popen hands the command to a shell, so the script path is quoted too.
  FILE* f = ::popen(("'" + script.string() + "'").c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::string saida;
  char buf[512];
  // fread returns 0 at end of output, or on an error, and that ends the loop.
  while (const std::size_t n = std::fread(buf, 1, sizeof buf, f))
    saida.append(buf, n);
  // A pclose result of 0 means the script exited with status 0.
  EXPECT_EQ(::pclose(f), 0);
  EXPECT_EQ(saida, pasta.string() + "\n");
}

}  // namespace
}  // namespace zn::formato
