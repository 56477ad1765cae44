// The C interface: converts records field by field and checks every
// enumeration position the caller passes before it reaches the core.
#include "zn/usage.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "zn/usage.hpp"

// Opaque handle given to C callers. It holds shared ownership of the core meter. zn_medidor_novo
// creates it, and only zn_medidor_liberar destroys it.
struct zn_medidor {
  std::shared_ptr<zn::Medidor> m;
};

namespace {

using namespace zn;

// Accepts only 1..maximo, so position 0 is never valid on the C side. With maximo 3, the values 1,
// 2 and 3 pass, while 0 and 4 return false and leave `saida` unchanged.
template <class E>
bool enum_de(std::uint8_t v, std::uint8_t maximo, E& saida) {
  if (v < 1 || v > maximo) return false;
  saida = static_cast<E>(v);
  return true;
}

// Uses malloc so C callers can release the copy with zn_texto_liberar. It throws instead of
// returning NULL, which keeps NULL meaning only "absent" in opcional_c.
char* texto_c(const std::string& s) {
  auto* p = static_cast<char*>(std::malloc(s.size() + 1));
  if (!p) throw std::bad_alloc();
  std::memcpy(p, s.data(), s.size());
  p[s.size()] = '\0';
  return p;
}

char* opcional_c(const std::optional<std::string>& s) {
  return s ? texto_c(*s) : nullptr;
}

// calloc zero-fills the array, so every count and pointer in an unfilled element is 0 or NULL. An
// n of zero gives NULL, and the release functions accept that because their loops run zero times.
template <class T>
T* vetor_c(std::size_t n) {
  if (n == 0) return nullptr;
  auto* p = static_cast<T*>(std::calloc(n, sizeof(T)));
  if (!p) throw std::bad_alloc();
  return p;
}

// The record is reset after freeing, so a second release frees NULL instead of dangling pointers.
void liberar_janela(zn_janela& j) {
  std::free(j.id);
  std::free(j.rotulo);
  j = zn_janela{};
}

zn_janela janela_c(const Janela& j) {
  zn_janela c{};
  // If the second copy throws, the first is freed before rethrowing, so a failed conversion leaks
  // nothing.
  try {
    c.id = texto_c(j.id);
    c.rotulo = texto_c(j.rotulo);
  } catch (...) {
    liberar_janela(c);
    throw;
  }
  c.usado_pct = j.usado_pct;
  // An optional instant crosses as a flag plus a value, and the value is 0 when absent.
  c.tem_reinicia_em = j.reinicia_em.has_value();
  c.reinicia_em = j.reinicia_em.value_or(0);
  c.duracao_min = j.duracao_min;
  c.origem = static_cast<std::uint8_t>(j.origem);
  return c;
}

void liberar_leitura(zn_leitura& l) {
  for (std::size_t i = 0; i < l.n_janelas; ++i)
    liberar_janela(l.janelas[i]);
  std::free(l.janelas);
  std::free(l.versao);
  l = zn_leitura{};
}

zn_leituras leituras_c(const std::vector<Leitura>& v) {
  zn_leituras r{vetor_c<zn_leitura>(v.size()), 0};
  try {
    for (const Leitura& l : v) {
      // The element is counted before it is filled. A throw partway then lets zn_leituras_liberar
      // reach it, and its unset pointers are still NULL from calloc.
      zn_leitura& c = r.itens[r.n++];
      c.provedor = static_cast<std::uint8_t>(l.provedor);
      c.lido_em = l.lido_em;
      c.estado = static_cast<std::uint8_t>(l.estado.caso);
      c.desatualizada = l.desatualizada;
      c.versao = opcional_c(l.estado.versao);
      c.janelas = vetor_c<zn_janela>(l.janelas.size());
      // Since C++17 the right side of the assignment runs first, so n_janelas grows only after
      // janela_c succeeds. A window that fails has already freed its own texts.
      for (const Janela& j : l.janelas)
        c.janelas[c.n_janelas++] = janela_c(j);
    }
  } catch (...) {
    // Frees everything built so far, then rethrows so that protegido reports ZN_ERRO_INTERNO.
    zn_leituras_liberar(&r);
    throw;
  }
  return r;
}

// A caller's window; false when a text is NULL or the origin is out of range.
bool janela_de(const zn_janela* c, Janela& j) {
  if (!c || !c->id || !c->rotulo) return false;
  if (!enum_de(c->origem, 2, j.origem)) return false;
  j.id = c->id;
  j.rotulo = c->rotulo;
  j.usado_pct = c->usado_pct;
  // reinicia_em is read only when tem_reinicia_em is set.
  j.reinicia_em = c->tem_reinicia_em ? std::optional<std::int64_t>(c->reinicia_em) : std::nullopt;
  j.duracao_min = c->duracao_min;
  return true;
}

zn_status prefs_de(const zn_prefs* c, Prefs& p) {
  if (!c || (c->n_provedores > 0 && !c->provedores)) return ZN_ERRO_ARGUMENTO;
  auto opcional = [](bool tem, double v) { return tem ? std::optional<double>(v) : std::nullopt; };
  p.semanal80 = opcional(c->tem_semanal80, c->semanal80);
  p.semanal95 = opcional(c->tem_semanal95, c->semanal95);
  p.ritmada = opcional(c->tem_ritmada, c->ritmada);
  p.cinco_h = opcional(c->tem_cinco_h, c->cinco_h);
  p.intervalo_min = c->intervalo_min;
  for (std::size_t i = 0; i < c->n_provedores; ++i) {
    Provedor prov;
    if (!enum_de(c->provedores[i], 3, prov)) return ZN_ERRO_INDICE;
    p.provedores.push_back(prov);
  }
  return ZN_OK;
}

// Runs `f`, turning an allocation failure into ZN_ERRO_INTERNO.
template <class F>
zn_status protegido(F&& f) noexcept {
  // Catches every exception, not only bad_alloc, so none crosses into C. `f` returns its own
  // status for success and for its argument checks.
  try {
    return f();
  } catch (...) {
    return ZN_ERRO_INTERNO;
  }
}

template <class F>
zn_status texto_de(char** saida, F&& f) noexcept {
  // `saida` is checked before `f` runs, and *saida is written only after both `f` and the copy
  // succeed.
  if (!saida) return ZN_ERRO_ARGUMENTO;
  return protegido([&] {
    *saida = texto_c(f());
    return ZN_OK;
  });
}

}  // namespace

extern "C" {

zn_status zn_medidor_novo(const char* db, const char* pasta_sonda, const zn_prefs* prefs,
                          zn_medidor** saida) {
  // An empty path would be SQLite's private temporary database, which keeps
  // nothing.
  if (!db || *db == '\0' || !pasta_sonda || !saida) return ZN_ERRO_ARGUMENTO;
  return protegido([&] {
    Prefs p;
    // A NULL prefs is rejected here by prefs_de with ZN_ERRO_ARGUMENTO. *saida is set only on
    // success.
    if (const zn_status s = prefs_de(prefs, p); s != ZN_OK) return s;
    *saida = new zn_medidor{Medidor::novo(db, pasta_sonda, std::move(p))};
    return ZN_OK;
  });
}

void zn_medidor_liberar(zn_medidor* m) {
  // delete on NULL does nothing. The core meter is destroyed when the last shared_ptr to it goes.
  delete m;
}

zn_status zn_medidor_atualizar(zn_medidor* m, zn_leituras* saida) {
  if (!m || !saida) return ZN_ERRO_ARGUMENTO;
  return protegido([&] {
    *saida = leituras_c(m->m->atualizar());
    return ZN_OK;
  });
}

zn_status zn_medidor_ultimas(zn_medidor* m, zn_leituras* saida) {
  if (!m || !saida) return ZN_ERRO_ARGUMENTO;
  return protegido([&] {
    *saida = leituras_c(m->m->ultimas());
    return ZN_OK;
  });
}

zn_status zn_medidor_icone(zn_medidor* m, zn_icone* saida) {
  if (!m || !saida) return ZN_ERRO_ARGUMENTO;
  return protegido([&] {
    const Icone i = m->m->icone();
    *saida = zn_icone{opcional_c(i.texto), static_cast<std::uint8_t>(i.faixa)};
    return ZN_OK;
  });
}

zn_status zn_medidor_avisos_novos(zn_medidor* m, zn_avisos* saida) {
  if (!m || !saida) return ZN_ERRO_ARGUMENTO;
  return protegido([&] {
    const std::vector<Aviso> v = m->m->avisos_novos();
    zn_avisos r{vetor_c<zn_aviso>(v.size()), 0};
    try {
      for (const Aviso& a : v) {
        // Uses the same count-before-fill order as leituras_c, so zn_avisos_liberar frees any
        // texts already copied into a half-built notice.
        zn_aviso& c = r.itens[r.n++];
        c.provedor = static_cast<std::uint8_t>(a.provedor);
        c.tem_reinicia_em = a.reinicia_em.has_value();
        c.reinicia_em = a.reinicia_em.value_or(0);
        c.janela = texto_c(a.janela);
        c.limite = texto_c(a.limite);
        c.texto = texto_c(a.texto);
      }
    } catch (...) {
      zn_avisos_liberar(&r);
      throw;
    }
    *saida = r;
    return ZN_OK;
  });
}

zn_status zn_medidor_definir_prefs(zn_medidor* m, const zn_prefs* prefs) {
  if (!m) return ZN_ERRO_ARGUMENTO;
  return protegido([&] {
    Prefs p;
    // A NULL prefs is rejected here, and the meter's current prefs stay as they were.
    if (const zn_status s = prefs_de(prefs, p); s != ZN_OK) return s;
    m->m->definir_prefs(std::move(p));
    return ZN_OK;
  });
}

zn_status zn_medidor_erro_banco(const zn_medidor* m, char** saida) {
  if (!m || !saida) return ZN_ERRO_ARGUMENTO;
  return protegido([&] {
    *saida = opcional_c(m->m->erro_banco());
    return ZN_OK;
  });
}

zn_status zn_medidor_encerrar(zn_medidor* m) {
  if (!m) return ZN_ERRO_ARGUMENTO;
  // The handle is not freed here and must still go to zn_medidor_liberar.
  m->m->encerrar();
  return ZN_OK;
}

zn_status zn_definir_idioma(const char* codigo) {
  if (!codigo) return ZN_ERRO_ARGUMENTO;
  return protegido([&] {
    definir_idioma(codigo);
    return ZN_OK;
  });
}

zn_status zn_idioma_do_helper(const char* db, char** saida) {
  if (!db) return ZN_ERRO_ARGUMENTO;
  return texto_de(saida, [&] { return idioma_do_helper(db); });
}

zn_status zn_faixa_de(bool tem_ritmada, double ritmada, uint8_t* saida) {
  if (!saida) return ZN_ERRO_ARGUMENTO;
  *saida = static_cast<std::uint8_t>(faixa_de(tem_ritmada ? std::optional<double>(ritmada) : std::nullopt));
  return ZN_OK;
}

zn_status zn_ritmada_de(const zn_janela* c, int64_t agora, bool* tem, double* saida) {
  if (!tem || !saida) return ZN_ERRO_ARGUMENTO;
  return protegido([&] {
    Janela j;
    // Missing texts are checked before janela_de, so they give ZN_ERRO_ARGUMENTO. Only a bad
    // origin then yields ZN_ERRO_INDICE.
    if (!c || !c->id || !c->rotulo) return ZN_ERRO_ARGUMENTO;
    if (!janela_de(c, j)) return ZN_ERRO_INDICE;
    const auto r = ritmada_de(j, agora);
    *tem = r.has_value();
    *saida = r.value_or(0);
    return ZN_OK;
  });
}

zn_status zn_acaba_em_de(const zn_janela* c, int64_t agora, bool* tem, int64_t* saida) {
  if (!tem || !saida) return ZN_ERRO_ARGUMENTO;
  return protegido([&] {
    Janela j;
    // Same split as zn_ritmada_de: NULL texts give ZN_ERRO_ARGUMENTO, and an origin outside 1..2
    // gives ZN_ERRO_INDICE.
    if (!c || !c->id || !c->rotulo) return ZN_ERRO_ARGUMENTO;
    if (!janela_de(c, j)) return ZN_ERRO_INDICE;
    const auto r = acaba_em_de(j, agora);
    *tem = r.has_value();
    *saida = r.value_or(0);
    return ZN_OK;
  });
}

zn_status zn_acaba_em_texto(int64_t segundos, char** saida) {
  return texto_de(saida, [&] { return acaba_em_texto(segundos); });
}

zn_status zn_rotulo_da_janela(const zn_janela* c, char** saida) {
  // Same split again, done outside protegido because no allocation happens before texto_de.
  if (!saida || !c || !c->id || !c->rotulo) return ZN_ERRO_ARGUMENTO;
  Janela j;
  if (!janela_de(c, j)) return ZN_ERRO_INDICE;
  return texto_de(saida, [&] { return rotulo_da_janela(j); });
}

zn_status zn_ritmada_semanal(double r, char** saida) {
  return texto_de(saida, [&] { return ritmada_semanal(r); });
}

zn_status zn_pior_semanal(const zn_leitura* c, int64_t agora, zn_janela* saida) {
  if (!c || !saida || (c->n_janelas > 0 && !c->janelas)) return ZN_ERRO_ARGUMENTO;
  return protegido([&] {
    Leitura l;
    EstadoLeitura::Caso caso;
    // Provider must be in 1..3 and state in 1..6.
    if (!enum_de(c->provedor, 3, l.provedor) || !enum_de(c->estado, 6, caso)) return ZN_ERRO_INDICE;
    // A version is kept only for the unknown-screen state. For every other state, versao is
    // ignored.
    l.estado = EstadoLeitura{caso, caso == EstadoLeitura::Caso::telaDesconhecida && c->versao
                                       ? std::optional<std::string>(c->versao)
                                       : std::nullopt};
    l.lido_em = c->lido_em;
    l.desatualizada = c->desatualizada;
    for (std::size_t i = 0; i < c->n_janelas; ++i) {
      // Each window gets the NULL-then-range split, and the first bad one stops the conversion.
      if (!c->janelas[i].id || !c->janelas[i].rotulo) return ZN_ERRO_ARGUMENTO;
      Janela j;
      if (!janela_de(&c->janelas[i], j)) return ZN_ERRO_INDICE;
      l.janelas.push_back(std::move(j));
    }
    // When no window qualifies, *saida is a zeroed record with NULL texts, which zn_janela_liberar
    // accepts.
    const auto pior = pior_semanal(l, agora);
    *saida = pior ? janela_c(*pior) : zn_janela{};
    return ZN_OK;
  });
}

zn_status zn_formatar_duracao(int64_t segundos, char** saida) {
  return texto_de(saida, [&] { return formatar_duracao(segundos); });
}

zn_status zn_programa_de(uint8_t provedor, char** saida) {
  Provedor p;
  // The output pointer is checked first, then the provider range, and only then does anything
  // allocate.
  if (!saida) return ZN_ERRO_ARGUMENTO;
  if (!enum_de(provedor, 3, p)) return ZN_ERRO_INDICE;
  return protegido([&] {
    *saida = opcional_c(programa_de(p));
    return ZN_OK;
  });
}

zn_status zn_provedor_id(uint8_t provedor, char** saida) {
  Provedor p;
  if (!saida) return ZN_ERRO_ARGUMENTO;
  if (!enum_de(provedor, 3, p)) return ZN_ERRO_INDICE;
  return texto_de(saida, [&] { return provedor_id(p); });
}

zn_status zn_notificar(const char* titulo, const char* corpo, char** saida) {
  if (!titulo || !corpo || !saida) return ZN_ERRO_ARGUMENTO;
  return protegido([&] {
    *saida = opcional_c(notificar(titulo, corpo));
    return ZN_OK;
  });
}

zn_status zn_ingerir_tokens(const char* db, zn_resumo_ingestao* saida) {
  if (!db || !saida) return ZN_ERRO_ARGUMENTO;
  return protegido([&] {
    const ResumoIngestao r = ingerir_tokens(db);
    // Errors use the same C++17 order as leituras_c: n_erros grows only after each copy succeeds.
    zn_resumo_ingestao c{r.novos, r.arquivos, vetor_c<char*>(r.erros.size()), 0};
    try {
      for (const std::string& e : r.erros)
        c.erros[c.n_erros++] = texto_c(e);
    } catch (...) {
      zn_resumo_ingestao_liberar(&c);
      throw;
    }
    *saida = c;
    return ZN_OK;
  });
}

void zn_texto_liberar(char* texto) {
  std::free(texto);
}

void zn_janela_liberar(zn_janela* j) {
  if (j) liberar_janela(*j);
}

// Each structured release accepts NULL and zeroes the record, so releasing the same record twice
// is harmless.
void zn_leituras_liberar(zn_leituras* l) {
  if (!l) return;
  for (std::size_t i = 0; i < l->n; ++i)
    liberar_leitura(l->itens[i]);
  std::free(l->itens);
  *l = zn_leituras{};
}

void zn_icone_liberar(zn_icone* i) {
  if (!i) return;
  std::free(i->texto);
  *i = zn_icone{};
}

void zn_avisos_liberar(zn_avisos* a) {
  if (!a) return;
  for (std::size_t i = 0; i < a->n; ++i) {
    std::free(a->itens[i].janela);
    std::free(a->itens[i].limite);
    std::free(a->itens[i].texto);
  }
  std::free(a->itens);
  *a = zn_avisos{};
}

void zn_resumo_ingestao_liberar(zn_resumo_ingestao* r) {
  if (!r) return;
  for (std::size_t i = 0; i < r->n_erros; ++i)
    std::free(r->erros[i]);
  std::free(r->erros);
  *r = zn_resumo_ingestao{};
}

}  // extern "C"
