/* Drives the C interface the way a shell in another language would. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "zn/usage.h"

/* Counts failed checks. CHECK prints the file, line and condition and carries on, so one run
   reports every failure and main returns 1 at the end. */
static int falhas = 0;
#define CHECK(cond)                                                     \
  do {                                                                  \
    if (!(cond)) {                                                      \
      fprintf(stderr, "%s:%d: CHECK(%s)\n", __FILE__, __LINE__, #cond); \
      ++falhas;                                                         \
    }                                                                   \
  } while (0)

/* A setup failure exits with 2, which keeps it apart from the 1 that failed checks give. */
static void escrever(const char* caminho, const char* texto) {
  FILE* f = fopen(caminho, "w");
  if (!f) {
    perror(caminho);
    exit(2);
  }
  fputs(texto, f);
  fclose(f);
}

int main(void) {
  /* mkdtemp rewrites the Xs in place, so the template must be a writable array. */
  char home[] = "/tmp/zn_c_testXXXXXX";
  if (!mkdtemp(home)) return 2;
  /* HOME points at the fresh folder, so the library finds only the Codex log written below. */
  setenv("HOME", home, 1);
  char caminho[512];
  snprintf(caminho, sizeof caminho, "%s/.codex", home);
  mkdir(caminho, 0700);
  snprintf(caminho, sizeof caminho, "%s/.codex/sessions", home);
  mkdir(caminho, 0700);
  snprintf(caminho, sizeof caminho, "%s/.codex/sessions/rollout-a.jsonl", home);
  const long long agora = (long long)time(NULL);
  char linha[512];
  /* One log line whose primary window is 300 minutes at 12.5 % and resets an hour from now, and
     whose secondary window is null. */
  snprintf(linha, sizeof linha,
           "{\"payload\":{\"rate_limits\":{\"primary\":{\"used_percent\":12.5,\"window_minutes\":300,"
           "\"resets_at\":%lld},\"secondary\":null}}}\n",
           agora + 3600);
  escrever(caminho, linha);

  char* texto = NULL;

  /* Enumeration positions are checked on the way in. */
  CHECK(zn_provedor_id(2, &texto) == ZN_OK && strcmp(texto, "codex") == 0);
  zn_texto_liberar(texto);
  /* A marker value: the failing calls below must leave the output untouched. */
  texto = (char*)"untouched";
  CHECK(zn_provedor_id(0, &texto) == ZN_ERRO_INDICE);
  CHECK(zn_provedor_id(4, &texto) == ZN_ERRO_INDICE);
  CHECK(zn_programa_de(200, &texto) == ZN_ERRO_INDICE);
  CHECK(strcmp(texto, "untouched") == 0);
  CHECK(zn_provedor_id(1, NULL) == ZN_ERRO_ARGUMENTO);
  texto = NULL;
  /* Success with a NULL text is how Codex's lack of a program comes back. */
  CHECK(zn_programa_de(2, &texto) == ZN_OK && texto == NULL); /* Codex has no program */

  uint8_t faixa = 0;
  CHECK(zn_faixa_de(false, 0, &faixa) == ZN_OK && faixa == 1);

  /* Fields run id, label, used percent, has-reset flag, reset, minutes, origin. Origin 0 is
     refused here, 3 is refused further down, and 1 is accepted. */
  zn_janela ruim = {(char*)"5h", (char*)"Sessão (5 h)", 10, true, agora + 60, 300, 0};
  bool tem = true;
  double ritmada = 0;
  CHECK(zn_ritmada_de(&ruim, agora, &tem, &ritmada) == ZN_ERRO_INDICE);
  ruim.origem = 3;
  CHECK(zn_rotulo_da_janela(&ruim, &texto) == ZN_ERRO_INDICE);
  ruim.origem = 1;
  CHECK(zn_rotulo_da_janela(&ruim, &texto) == ZN_OK && texto != NULL);
  zn_texto_liberar(texto);

  /* Origin is already 1 here, so only estado 7 is at fault. With estado 1 the call succeeds, and a
     NULL id says there is no weekly window. */
  zn_leitura leitura_ruim = {1, &ruim, 1, agora, 7, NULL, false};
  zn_janela pior;
  CHECK(zn_pior_semanal(&leitura_ruim, agora, &pior) == ZN_ERRO_INDICE);
  leitura_ruim.estado = 1;
  CHECK(zn_pior_semanal(&leitura_ruim, agora, &pior) == ZN_OK && pior.id == NULL); /* no weekly window */

  /* A meter over a real file, reading Codex only. */
  char db[512];
  snprintf(db, sizeof db, "%s/dados/varnel.db", home);
  /* Provider 9 is out of range, so creating the meter fails with an index error and m stays NULL. */
  const uint8_t invalidos[] = {2, 9};
  zn_prefs prefs = {true, 80, true, 95, true, 100, true, 95, 5, invalidos, 2};
  zn_medidor* m = NULL;
  CHECK(zn_medidor_novo(db, home, &prefs, &m) == ZN_ERRO_INDICE && m == NULL);
  const uint8_t so_codex[] = {2};
  prefs.provedores = so_codex;
  prefs.n_provedores = 1;
  /* An empty path would keep nothing: refused. */
  CHECK(zn_medidor_novo("", home, &prefs, &m) == ZN_ERRO_ARGUMENTO && m == NULL);
  CHECK(zn_medidor_novo(db, home, &prefs, &m) == ZN_OK && m != NULL);

  /* Preset to non-NULL so the check proves that a NULL was written back. */
  texto = (char*)"x";
  CHECK(zn_medidor_erro_banco(m, &texto) == ZN_OK && texto == NULL);

  /* Zero-initialised so the check sees only what the call fills in. */
  zn_leituras l = {0};
  CHECK(zn_medidor_atualizar(m, &l) == ZN_OK);
  CHECK(l.n == 1);
  if (l.n == 1) {
    /* Provider 2 is Codex. The null secondary window yields no entry, leaving the single 5h window
       read from the log. */
    CHECK(l.itens[0].provedor == 2 && l.itens[0].estado == 1 && !l.itens[0].desatualizada);
    CHECK(l.itens[0].n_janelas == 1);
    if (l.itens[0].n_janelas == 1) {
      const zn_janela* j = &l.itens[0].janelas[0];
      CHECK(strcmp(j->id, "5h") == 0 && j->usado_pct == 12.5 && j->tem_reinicia_em &&
            j->reinicia_em == agora + 3600 && j->duracao_min == 300 && j->origem == 1);
    }
  }
  zn_leituras_liberar(&l);
  /* Freeing resets the pointer and count, so the same struct can be filled again below. */
  CHECK(l.itens == NULL && l.n == 0);

  CHECK(zn_medidor_ultimas(m, &l) == ZN_OK && l.n == 1 && l.itens[0].n_janelas == 1);
  zn_leituras_liberar(&l);

  prefs.provedores = invalidos;
  prefs.n_provedores = 2;
  /* A refused preference set leaves the meter's earlier preferences in place. */
  CHECK(zn_medidor_definir_prefs(m, &prefs) == ZN_ERRO_INDICE);
  CHECK(zn_medidor_ultimas(m, &l) == ZN_OK && l.n == 1); /* the old preferences still hold */
  zn_leituras_liberar(&l);

  zn_icone icone;
  CHECK(zn_medidor_icone(m, &icone) == ZN_OK && icone.faixa >= 1 && icone.faixa <= 3);
  zn_icone_liberar(&icone);
  zn_avisos avisos;
  CHECK(zn_medidor_avisos_novos(m, &avisos) == ZN_OK);
  zn_avisos_liberar(&avisos);
  /* encerrar is called before liberar, which frees the handle. */
  CHECK(zn_medidor_encerrar(m) == ZN_OK);
  zn_medidor_liberar(m);

  /* An unopenable database: the message follows the language set before. */
  CHECK(zn_definir_idioma("en") == ZN_OK);
  /* This database path runs through the log file, a regular file, so it cannot be opened. */
  snprintf(db, sizeof db, "%s/.codex/sessions/rollout-a.jsonl/varnel.db", home);
  /* prefs still holds the out-of-range provider list from above, so this attempt is refused. With
     Codex alone the meter is created anyway, and the open failure comes back through erro_banco in
     English. */
  CHECK(zn_medidor_novo(db, home, &prefs, &m) == ZN_ERRO_INDICE);
  prefs.provedores = so_codex;
  prefs.n_provedores = 1;
  CHECK(zn_medidor_novo(db, home, &prefs, &m) == ZN_OK);
  texto = NULL;
  CHECK(zn_medidor_erro_banco(m, &texto) == ZN_OK && texto != NULL &&
        strncmp(texto, "could not open ", 15) == 0);
  zn_texto_liberar(texto);
  zn_medidor_liberar(m);

  char comando[600];
  snprintf(comando, sizeof comando, "rm -rf '%s'", home);
  /* A failed cleanup is reported but does not change the exit status. */
  if (system(comando) != 0) fprintf(stderr, "could not remove %s\n", home);

  if (falhas) {
    fprintf(stderr, "%d checks failed\n", falhas);
    return 1;
  }
  puts("usage_c_test: all checks passed");
  return 0;
}
