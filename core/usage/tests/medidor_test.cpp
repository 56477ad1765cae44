/*
 * Exercises the Medidor, which reads each provider in the prefs, stores their windows in SQLite
 * and serves the latest readings, alerts and icon. Each test builds meters on a database in a
 * temporary HOME with a clock it moves by hand; a meter made later on the same file sees what
 * earlier ones stored, which is how history, pruning and alert memory are checked. With PATH
 * emptied the probes find nothing, so only the provider read from a session log can return
 * windows.
 */
#include "zn/usage/medidor.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "apoio/ambiente.hpp"
#include "zn/idioma.hpp"
#include "zn/store.hpp"

namespace zn {
namespace {

using teste::PastaTemporaria;
using teste::VariavelTemporaria;

class MedidorTest : public ::testing::Test {
 protected:
  PastaTemporaria pasta;
  VariavelTemporaria home{"HOME", pasta.caminho().string()};
  // Keep the real PATH's tools out of reach: the probes find nothing.
  VariavelTemporaria path{"PATH", (pasta / "bin").string()};
  std::string db = (pasta / "dados/varnel.db").string();
  std::string sonda = (pasta / "sonda").string();
  // Tests move time by storing here; the Relogio from agora() reads it on each call, so a running
  // meter sees the change. The lambda holds this, so meters must not outlive the fixture.
  std::atomic<std::int64_t> relogio{agora_do_sistema()};

  Relogio agora() {
    return [this] { return relogio.load(); };
  }
  static Prefs prefs(std::vector<Provedor> provedores, std::uint32_t intervalo = 5) {
    Prefs p;
    p.intervalo_min = intervalo;
    p.provedores = std::move(provedores);
    return p;
  }
  // Builds a fresh meter each call; db and sonda are read then, so reassigning db redirects later
  // meters.
  std::shared_ptr<Medidor> medidor(std::vector<Provedor> provedores, std::uint32_t intervalo = 5) {
    return Medidor::novo(db, sonda, prefs(std::move(provedores), intervalo), agora());
  }
  void gravar(std::vector<UsoLinha> linhas) {
    auto s = Store::open(db);
    ASSERT_TRUE(s.ok()) << s.erro().texto();
    ASSERT_TRUE(s->uso_gravar(linhas).ok());
  }
  void log_codex(const std::string& conteudo) {
    teste::escrever_arquivo(pasta / ".codex/sessions/2026/12/01/rollout-2026-12-01-a.jsonl", conteudo);
  }
};

TEST_F(MedidorTest, StalenessLimitIsThreeIntervals) {
  struct Caso {
    std::uint32_t intervalo;
    std::int64_t idade;
    bool desatualizada;
  };
  // The limit is three intervals: 5 minutes gives 900 s, stale only past it; 0 minutes behaves
  // like 1, both giving 180 s.
  const Caso casos[] = {{5, 900, false}, {5, 901, true}, {0, 180, false}, {0, 181, true}, {1, 181, true}};
  const std::int64_t t0 = relogio.load();
  gravar({{"antigravity", "semanal", "7 dias", 40, t0 + 86400, 10080, t0}});
  for (const auto& c : casos) {
    relogio = t0 + c.idade;
    const auto m = medidor({Provedor::antigravity}, c.intervalo);
    const auto l = m->ultimas();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].estado, EstadoLeitura::ok()) << "never read in this run: shown as ok";
    EXPECT_EQ(l[0].lido_em, t0);
    EXPECT_EQ(l[0].desatualizada, c.desatualizada) << c.intervalo << " min, " << c.idade << " s";
  }
}

TEST_F(MedidorTest, FreshDatabaseHasNoReadings) {
  const auto m = medidor({Provedor::claude, Provedor::codex, Provedor::antigravity});
  EXPECT_TRUE(m->ultimas().empty());
  EXPECT_EQ(m->erro_banco(), std::nullopt);
  EXPECT_EQ(m->icone(), Icone{});
}

TEST_F(MedidorTest, CodexWithoutLogsIsOkWithNoWindows) {
  const auto m = medidor({Provedor::codex});
  const auto lidas = m->atualizar();
  ASSERT_EQ(lidas.size(), 1u);
  EXPECT_EQ(lidas[0], (Leitura{Provedor::codex, {}, relogio.load(), EstadoLeitura::ok(), false}));
  // After 30 s ultimas reports the new clock value as lido_em, not the time of the refresh.
  relogio += 30;
  const auto ultimas = m->ultimas();
  ASSERT_EQ(ultimas.size(), 1u);
  EXPECT_EQ(ultimas[0], (Leitura{Provedor::codex, {}, relogio.load(), EstadoLeitura::ok(), false}));
}

TEST_F(MedidorTest, CodexReadingIsStoredAndShownFromHistoryByTheNextRun) {
  const std::int64_t t0 = relogio.load();
  // The first log line has an empty payload; the plan text carries spaces and a JSON newline
  // escape that the store trims.
  log_codex("{\"payload\":{}}\n" + teste::linha_codex(12, t0 + 3600, 40.5, t0 + 86400, "  pro \\n"));
  const std::vector<Janela> esperadas{
      {"5h", "Sessão (5 h)", 12, t0 + 3600, 300, Origem::oficial},
      {"semanal", "7 dias", 40.5, t0 + 86400, 10080, Origem::oficial},
  };
  {
    const auto lidas = medidor({Provedor::codex})->atualizar();
    ASSERT_EQ(lidas.size(), 1u);
    EXPECT_EQ(lidas[0].janelas, esperadas);
  }
  relogio += 60;
  // A second meter, 60 s on, has no reading of its own and shows the stored one, within 900 s and
  // so not outdated.
  const auto m = medidor({Provedor::codex});
  const auto ultimas = m->ultimas();
  ASSERT_EQ(ultimas.size(), 1u);
  EXPECT_EQ(ultimas[0], (Leitura{Provedor::codex, esperadas, t0, EstadoLeitura::ok(), false}));

  // The plan went to uso_plano, trimmed.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT provedor, plano, lido_em FROM uso_plano", -1, &st, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "codex");
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), "pro");
  EXPECT_EQ(sqlite3_column_int64(st, 2), t0);
  sqlite3_finalize(st);
  sqlite3_close(raw);
}

TEST_F(MedidorTest, FailedProviderKeepsItsStoredWindowsMarkedOutdated) {
  const std::int64_t t0 = relogio.load();
  const std::int64_t antes = t0 - 20 * 60;
  gravar({{"claude", "5h", "Sessão (5 h)", 30, t0 + 3600, 300, antes},
          {"claude", "semanal", "7 dias", 55, t0 + 86400, 10080, antes - 5},
          {"Claude", "5h", "not ours", 99, std::nullopt, 300, antes}});
  const auto lidas = medidor({Provedor::codex, Provedor::claude})->atualizar();
  ASSERT_EQ(lidas.size(), 2u);
  EXPECT_EQ(lidas[0].provedor, Provedor::codex);
  const Leitura& claude = lidas[1];
  EXPECT_EQ(claude.provedor, Provedor::claude);
  EXPECT_EQ(claude.estado, EstadoLeitura::naoInstalado());
  EXPECT_TRUE(claude.desatualizada);
  // lido_em is the newest stored read time, the 5 h row's, five seconds after the weekly one.
  EXPECT_EQ(claude.lido_em, antes);
  ASSERT_EQ(claude.janelas.size(), 2u);
  EXPECT_EQ(claude.janelas[0].id, "5h");
  EXPECT_EQ(claude.janelas[1].id, "semanal");

  // A failed provider with nothing stored: no windows, read "now", outdated.
  const auto ag = medidor({Provedor::antigravity})->atualizar();
  ASSERT_EQ(ag.size(), 1u);
  // With nothing stored, lido_em falls back to now and the reading is still outdated.
  EXPECT_EQ(ag[0], (Leitura{Provedor::antigravity, {}, t0, EstadoLeitura::naoInstalado(), true}));
}

TEST_F(MedidorTest, UltimasUsesTheLastOutcomeOfEachProvider) {
  const std::int64_t t0 = relogio.load();
  gravar({{"claude", "5h", "Sessão (5 h)", 30, t0 + 3600, 300, t0}});
  const auto m = medidor({Provedor::claude, Provedor::antigravity});
  ASSERT_EQ(m->ultimas().size(), 1u);  // antigravity: nothing stored, never read
  m->atualizar();
  const auto l = m->ultimas();
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0].estado, EstadoLeitura::naoInstalado());
  EXPECT_TRUE(l[0].desatualizada);
  EXPECT_EQ(l[0].janelas.size(), 1u);
  EXPECT_EQ(l[1], (Leitura{Provedor::antigravity, {}, t0, EstadoLeitura::naoInstalado(), true}));
}

TEST_F(MedidorTest, RefreshPrunesReadingsOlderThanThirtyDays) {
  const std::int64_t t0 = relogio.load();
  // 2592000 s is 30 days: the row one second older goes, the one exactly 30 days old stays.
  gravar({{"antigravity", "semanal", "7 dias", 10, std::nullopt, 10080, t0 - 2592000 - 1},
          {"antigravity", "5h", "Sessão (5 h)", 10, std::nullopt, 300, t0 - 2592000}});
  const auto m = medidor({Provedor::codex});
  // The refresh prunes rows of every provider, not only the one read; switching prefs afterwards
  // shows what is left.
  m->atualizar();
  m->definir_prefs(prefs({Provedor::antigravity}));
  const auto l = m->ultimas();
  ASSERT_EQ(l.size(), 1u);
  ASSERT_EQ(l[0].janelas.size(), 1u);
  EXPECT_EQ(l[0].janelas[0].id, "5h");
}

TEST_F(MedidorTest, UnopenableDatabaseFallsBackToMemoryWithTheErrorInTheLanguageOfConstruction) {
  teste::escrever_arquivo(pasta / "arquivo", "not a folder");
  // A regular file stands where the folder should be, so the database cannot be opened.
  db = (pasta / "arquivo/varnel.db").string();
  const std::int64_t t0 = relogio.load();
  log_codex(teste::linha_codex(12, t0 + 3600, 40, t0 + 86400));

  // English is set only while the meter is made; erro_banco keeps it afterwards, while the stderr
  // line comes out in Portuguese.
  definir(Idioma::en);
  ::testing::internal::CaptureStderr();
  const auto m = medidor({Provedor::codex});
  const std::string stderr_texto = ::testing::internal::GetCapturedStderr();
  definir(Idioma::pt);

  const auto erro = m->erro_banco();
  ASSERT_TRUE(erro);
  EXPECT_EQ(erro->rfind("could not open " + db + ": ", 0), 0u) << *erro;
  // The part after the first ": " is the underlying cause, the same in both messages.
  EXPECT_EQ(stderr_texto, "zn-usage: não consegui abrir " + db + ": " + erro->substr(erro->find(": ") + 2) +
                              "; usando banco em memória\n");

  // Everything else keeps working, in memory.
  EXPECT_EQ(m->atualizar()[0].janelas.size(), 2u);
  EXPECT_EQ(m->ultimas()[0].janelas.size(), 2u);
  // The in-memory fallback leaves no file at the failing path.
  EXPECT_FALSE(std::filesystem::exists(db));

  db = (pasta / "dados/varnel.db").string();
  EXPECT_EQ(medidor({Provedor::codex})->erro_banco(), std::nullopt);
}

TEST_F(MedidorTest, DatabaseThatIsNotSqliteIsReportedAndLeftAlone) {
  const std::string lixo(4096, 'x');
  // The meter reports the file yet still refreshes, and the bytes read back exactly as written.
  teste::escrever_arquivo(db, lixo);
  const auto m = medidor({Provedor::codex});
  ASSERT_TRUE(m->erro_banco());
  EXPECT_NE(m->erro_banco()->find("não consegui abrir " + db + ": "), std::string::npos);
  EXPECT_EQ(m->atualizar().size(), 1u);
  EXPECT_EQ(teste::ler_arquivo(db), lixo);
}

// The allocator's settings belong to the program: a meter made inside some
// other host keeps that host's dynamic mmap threshold, so a large block freed
// raises it and the next one of that size comes from the heap.
TEST_F(MedidorTest, MakingAMeterLeavesTheHostsAllocatorAlone) {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "needs glibc's own allocator";
#else
  const auto m = medidor({Provedor::codex});
  // 1 MiB is above glibc's default mmap threshold, so the first block is mapped and freeing it
  // lets the dynamic threshold rise.
  constexpr std::size_t kGrande = 1 << 20;
  void* primeiro = std::malloc(kGrande);
  ASSERT_NE(primeiro, nullptr);
  // Writing a byte touches the block so the allocation is really used.
  static_cast<volatile char*>(primeiro)[0] = 1;
  std::free(primeiro);

  // hblks counts mapped blocks; an unchanged count shows the second block came from the heap.
  const auto mapeados = mallinfo2().hblks;
  void* segundo = std::malloc(kGrande);
  ASSERT_NE(segundo, nullptr);
  static_cast<volatile char*>(segundo)[0] = 1;
  EXPECT_EQ(mallinfo2().hblks, mapeados);
  std::free(segundo);
#endif
}

TEST_F(MedidorTest, EncerrarLeavesTheMeterUsable) {
  const auto m = medidor({Provedor::claude, Provedor::codex});
  // Called twice to show a repeat is harmless.
  m->encerrar();
  m->encerrar();
  const auto l = m->atualizar();
  ASSERT_EQ(l.size(), 2u);
  // After encerrar the probe-based provider reports a timeout, while the log-read provider still
  // reads ok.
  EXPECT_EQ(l[0].estado, EstadoLeitura::tempoEsgotado());
  EXPECT_EQ(l[1].estado, EstadoLeitura::ok());
}

TEST_F(MedidorTest, EachAlertIsReturnedOnceUntilItsResetMovesHalfAnHour) {
  const std::int64_t t0 = relogio.load();
  // Weekly window at 96 %: the "95" alert; far from its reset, so no pace alert.
  const auto log = [&](std::int64_t reinicia7d) {
    log_codex(teste::linha_codex(10, t0 + 3600, 96, reinicia7d));
  };
  log(t0 + 6 * 86400);
  Prefs p = prefs({Provedor::codex});
  p.semanal80 = 80;
  p.semanal95 = 95;
  // Only the weekly 95 alert fires: the 80 one, also crossed, stays quiet, and the 5 h window at
  // 10 % is under its 95.
  p.cinco_h = 95;
  const auto m = Medidor::novo(db, sonda, p, agora());

  m->atualizar();
  const auto primeiros = m->avisos_novos();
  ASSERT_EQ(primeiros.size(), 1u);
  EXPECT_EQ(primeiros[0].provedor, Provedor::codex);
  EXPECT_EQ(primeiros[0].janela, "semanal");
  EXPECT_EQ(primeiros[0].limite, "95");
  EXPECT_EQ(primeiros[0].reinicia_em, t0 + 6 * 86400);
  EXPECT_FALSE(primeiros[0].texto.empty());
  // Each alert is handed out once, so a second call returns nothing.
  EXPECT_TRUE(m->avisos_novos().empty());

  relogio += 60;
  m->atualizar();
  EXPECT_TRUE(m->avisos_novos().empty()) << "a second refresh does not repeat it";

  log(t0 + 6 * 86400 + 1799);
  relogio += 60;
  m->atualizar();
  EXPECT_TRUE(m->avisos_novos().empty()) << "a reset that moved less than 30 minutes is the same period";

  // A move of exactly 1800 s rearms the alert with the new reset instant.
  log(t0 + 6 * 86400 + 1800);
  relogio += 60;
  m->atualizar();
  const auto rearmados = m->avisos_novos();
  ASSERT_EQ(rearmados.size(), 1u);
  EXPECT_EQ(rearmados[0].reinicia_em, t0 + 6 * 86400 + 1800);

  // Remembered in the file: a new meter on the same database sends nothing again.
  EXPECT_TRUE(Medidor::novo(db, sonda, p, agora())->avisos_novos().empty());
}

TEST_F(MedidorTest, IconShowsTheWorstWeeklyWindowAheadOfPace) {
  const std::int64_t t0 = relogio.load();
  // 85 % used halfway through the week: pace 170.
  log_codex(teste::linha_codex(10, t0 + 3600, 85, t0 + 302400));
  const auto m = medidor({Provedor::codex});
  m->atualizar();
  // Pace 170 is above 120, so the band is over; the icon text is the window's percentage.
  EXPECT_EQ(m->icone(), (Icone{"85%", Faixa::acima}));
}

}  // namespace
}  // namespace zn
