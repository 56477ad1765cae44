/* The core interface as a C ABI, for shells written in other languages.
 *
 * Records cross field by field in the order of the C++ records; enumerations
 * cross as their 1-based positions:
 *   provider  1 claude, 2 codex, 3 antigravity
 *   origin    1 oficial, 2 estimado
 *   band      1 bom, 2 atencao, 3 acima
 *   state     1 ok, 2 naoInstalado, 3 naoLogado, 4 telaDesconhecida,
 *             5 tempoEsgotado, 6 pastaNaoConfiavel
 * An optional value is a `tem_*` flag beside its value, or a NULL text.
 *
 * Every call returns a zn_status. ZN_ERRO_INDICE rejects an enumeration
 * position outside its range, ZN_ERRO_ARGUMENTO a NULL pointer where one is
 * required; in both cases nothing was done and the outputs are untouched.
 * Texts are UTF-8 and NUL-terminated. Everything returned through an output
 * parameter belongs to the caller and is released with the matching
 * zn_*_liberar function. The meter's functions may be called from any
 * thread, concurrently, like the C++ interface.
 */
#ifndef ZN_USAGE_H
#define ZN_USAGE_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define ZN_API __attribute__((visibility("default")))
#else
#define ZN_API
#endif

typedef enum zn_status {
  ZN_OK = 0,
  ZN_ERRO_INDICE = 1,
  ZN_ERRO_ARGUMENTO = 2,
  ZN_ERRO_INTERNO = 3, /* out of memory */
} zn_status;

typedef struct zn_janela {
  char* id;
  char* rotulo;
  double usado_pct;
  bool tem_reinicia_em;
  int64_t reinicia_em;
  uint32_t duracao_min;
  uint8_t origem;
} zn_janela;

typedef struct zn_leitura {
  uint8_t provedor;
  zn_janela* janelas;
  size_t n_janelas;
  int64_t lido_em;
  uint8_t estado;
  char* versao; /* only with telaDesconhecida; NULL when absent */
  bool desatualizada;
} zn_leitura;

typedef struct zn_leituras {
  zn_leitura* itens;
  size_t n;
} zn_leituras;

typedef struct zn_icone {
  char* texto; /* NULL when absent */
  uint8_t faixa;
} zn_icone;

typedef struct zn_aviso {
  uint8_t provedor;
  char* janela;
  char* limite;
  bool tem_reinicia_em;
  int64_t reinicia_em;
  char* texto;
} zn_aviso;

typedef struct zn_avisos {
  zn_aviso* itens;
  size_t n;
} zn_avisos;

typedef struct zn_prefs {
  bool tem_semanal80;
  double semanal80;
  bool tem_semanal95;
  double semanal95;
  bool tem_ritmada;
  double ritmada;
  bool tem_cinco_h;
  double cinco_h;
  uint32_t intervalo_min;
  const uint8_t* provedores;
  size_t n_provedores;
} zn_prefs;

typedef struct zn_resumo_ingestao {
  uint32_t novos;
  uint32_t arquivos;
  char** erros;
  size_t n_erros;
} zn_resumo_ingestao;

typedef struct zn_medidor zn_medidor;

/* The meter. An empty `db` is ZN_ERRO_ARGUMENTO: SQLite would take it for a
 * private temporary database that keeps nothing. */
ZN_API zn_status zn_medidor_novo(const char* db, const char* pasta_sonda, const zn_prefs* prefs,
                                 zn_medidor** saida);
ZN_API void zn_medidor_liberar(zn_medidor* m);
ZN_API zn_status zn_medidor_atualizar(zn_medidor* m, zn_leituras* saida);
ZN_API zn_status zn_medidor_ultimas(zn_medidor* m, zn_leituras* saida);
ZN_API zn_status zn_medidor_icone(zn_medidor* m, zn_icone* saida);
ZN_API zn_status zn_medidor_avisos_novos(zn_medidor* m, zn_avisos* saida);
ZN_API zn_status zn_medidor_definir_prefs(zn_medidor* m, const zn_prefs* prefs);
/* *saida is NULL when the database opened. */
ZN_API zn_status zn_medidor_erro_banco(const zn_medidor* m, char** saida);
ZN_API zn_status zn_medidor_encerrar(zn_medidor* m);

/* Free functions. */
ZN_API zn_status zn_definir_idioma(const char* codigo);
ZN_API zn_status zn_idioma_do_helper(const char* db, char** saida);
ZN_API zn_status zn_faixa_de(bool tem_ritmada, double ritmada, uint8_t* saida);
ZN_API zn_status zn_ritmada_de(const zn_janela* j, int64_t agora, bool* tem, double* saida);
ZN_API zn_status zn_acaba_em_de(const zn_janela* j, int64_t agora, bool* tem, int64_t* saida);
ZN_API zn_status zn_acaba_em_texto(int64_t segundos, char** saida);
ZN_API zn_status zn_rotulo_da_janela(const zn_janela* j, char** saida);
ZN_API zn_status zn_ritmada_semanal(double r, char** saida);
/* saida->id is NULL when the reading has no weekly window. */
ZN_API zn_status zn_pior_semanal(const zn_leitura* leitura, int64_t agora, zn_janela* saida);
ZN_API zn_status zn_formatar_duracao(int64_t segundos, char** saida);
/* *saida is NULL for Codex or when the program was not found. */
ZN_API zn_status zn_programa_de(uint8_t provedor, char** saida);
ZN_API zn_status zn_provedor_id(uint8_t provedor, char** saida);
/* *saida is NULL on success, else the error text. */
ZN_API zn_status zn_notificar(const char* titulo, const char* corpo, char** saida);
ZN_API zn_status zn_ingerir_tokens(const char* db, zn_resumo_ingestao* saida);

/* Releasing what the calls above returned; NULL is accepted. */
ZN_API void zn_texto_liberar(char* texto);
ZN_API void zn_janela_liberar(zn_janela* j);
ZN_API void zn_leituras_liberar(zn_leituras* l);
ZN_API void zn_icone_liberar(zn_icone* i);
ZN_API void zn_avisos_liberar(zn_avisos* a);
ZN_API void zn_resumo_ingestao_liberar(zn_resumo_ingestao* r);

#ifdef __cplusplus
}
#endif

#endif /* ZN_USAGE_H */
