// The ingestion driver: which files, in which order, from where in each, and
// one transaction per source.
#include "zn/usage/tokens.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <limits>
#include <unordered_set>

#include "antecipacao.hpp"
#include "arquivo.hpp"
#include "leitores.hpp"
#include "listagem.hpp"
#include "zn/idioma.hpp"
#include "zn/plataforma.hpp"
#include "zn/store.hpp"
#include "zn/texto.hpp"
#include "zn/usage/busca.hpp"

namespace zn {
namespace {

namespace fs = std::filesystem;
using namespace tokens;

// OpenCode messages of the last hour before the cursor are read again: a
// message may be stored with a creation time earlier than one already read.
constexpr std::int64_t kSobreposicaoOpenCode = 3'600'000;

bool termina_com(std::string_view t, std::string_view fim) {
  return t.size() >= fim.size() && t.substr(t.size() - fim.size()) == fim;
}

bool log_claude(std::string_view nome) {
  return termina_com(nome, ".jsonl");
}

bool log_codex(std::string_view nome) {
  return nome.substr(0, 8) == "rollout-" && termina_com(nome, ".jsonl");
}

void somar(std::uint32_t& total, std::uint64_t n) {
  const std::uint64_t soma = std::uint64_t{total} + n;
  total =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(soma, std::numeric_limits<std::uint32_t>::max()));
}

std::string linha_de_erro(const std::string& chave, const Erro& e) {
  return chave + ": " + e.mensagem;
}

struct Fonte {
  std::string caminho;
  TipoLog tipo;
  std::string chave;                // the path as text, invalid UTF-8 replaced
  Resultado<Instantaneo> listagem;  // its status when it was listed
};

// What is known about one log file before it is read.
struct Plano {
  enum class Passo {
    nada,    // unchanged since its cursor
    ler,     // changed: to be read (ahead) and stored
    falha,   // its cursor or status could not be read
    depois,  // shares its key with an earlier file: looked at only once that one is stored
  };
  Passo passo = Passo::nada;
  std::string chave;
  std::optional<Cursor> cursor;
  Instantaneo instante;
  std::string erro;
  std::uint64_t bytes = 0;  // what reading it will go through
};

// Whether a file with this cursor and this status must be read.
Plano planejar(const Fonte& f, Resultado<std::optional<Cursor>> cursor,
               const Resultado<Instantaneo>& instante) {
  Plano p;
  p.chave = f.chave;
  if (!cursor) {
    p.passo = Plano::Passo::falha;
    p.erro = linha_de_erro(p.chave, cursor.erro());
    return p;
  }
  p.cursor = std::move(cursor).valor();
  if (!instante) {
    p.passo = Plano::Passo::falha;
    p.erro = linha_de_erro(p.chave, instante.erro());
    return p;
  }
  p.instante = *instante;
  if (p.cursor && inalterado(*p.cursor, p.instante)) return p;
  p.passo = Plano::Passo::ler;
  const std::int64_t inicio = offset_inicial(p.cursor, p.instante);
  p.bytes = static_cast<std::uint64_t>(std::max<std::int64_t>(0, p.instante.tamanho - inicio));
  return p;
}

// The cursors of the files not marked `depois`: all with one statement, or
// one by one when that fails, so that a failure is charged to its own file.
std::vector<Resultado<std::optional<Cursor>>> cursores_de(Store& banco, const std::vector<Fonte>& fontes,
                                                          const std::vector<bool>& depois) {
  std::vector<std::string> chaves;
  for (std::size_t i = 0; i < fontes.size(); ++i) {
    if (!depois[i]) chaves.push_back(fontes[i].chave);
  }
  std::vector<Resultado<std::optional<Cursor>>> r;
  r.reserve(chaves.size());
  if (auto todos = banco.cursores(chaves)) {
    for (auto& c : *todos)
      r.emplace_back(std::move(c));
    return r;
  }
  for (const std::string& chave : chaves)
    r.push_back(banco.cursor(chave));
  return r;
}

Resultado<Cursor> ler_sem_excecao(const Fonte& f, const Plano& p, Oficina& oficina,
                                  const Entregar& entregar) {
  try {
    return ler_log(f.caminho, f.tipo, p.chave, p.cursor, p.instante, oficina, entregar);
  } catch (const std::exception& e) {
    // Out of memory on a giant line, mostly: this file fails, the run goes on.
    return Erro{e.what(), {}, 0};
  }
}

// Stores one file: its rows go into one transaction as they are read, begun
// at the first part, and commit with its cursor. `ler` reads the file,
// handing its parts to the function it is given.
void gravar(Store& banco, const std::string& chave,
            const std::function<Resultado<Cursor>(const Entregar&)>& ler, ResumoIngestao& r) {
  std::optional<GravacaoTokens> gravacao;
  std::optional<Erro> falha;
  const auto iniciar = [&] {
    if (gravacao || falha) return;
    auto g = banco.tokens_iniciar();
    if (g) {
      gravacao.emplace(std::move(g).valor());
    } else {
      falha = g.erro();
    }
  };
  const auto cursor = ler([&](std::vector<TokenLinha>&& linhas) {
    iniciar();
    if (falha) return;
    if (auto w = gravacao->gravar(linhas); !w) falha = w.erro();
  });
  if (!cursor) {
    r.erros.push_back(linha_de_erro(chave, cursor.erro()));
    return;
  }
  iniciar();
  if (falha) {
    r.erros.push_back(linha_de_erro(chave, *falha));
    return;
  }
  const auto novas = gravacao->confirmar({*cursor});
  if (!novas) {
    r.erros.push_back(linha_de_erro(chave, novas.erro()));
    return;
  }
  somar(r.novos, *novas);
}

// Every log file looked at before any is read.
struct Planos {
  std::vector<Plano> planos;       // one per file, in listing order
  std::vector<std::size_t> a_ler;  // the files to read, in that order
  std::uint64_t bytes = 0;
};

// Every file is looked at first, so that the totals are known and the
// reading thread can run ahead. A file's cursor only changes when that file
// is stored, so looking early finds what looking just before would, except
// when two paths share a key (folder names that differ only in invalid
// UTF-8): the later one is then looked at only at its turn.
Planos planejar_todos(Store& banco, const std::vector<Fonte>& fontes) {
  std::vector<bool> depois(fontes.size());
  {
    std::unordered_set<std::string_view> vistas;
    for (std::size_t i = 0; i < fontes.size(); ++i)
      depois[i] = !vistas.insert(fontes[i].chave).second;
  }
  auto cursores = cursores_de(banco, fontes, depois);

  Planos r;
  r.planos.reserve(fontes.size());
  std::size_t proximo_cursor = 0;
  for (std::size_t i = 0; i < fontes.size(); ++i) {
    Plano p;
    if (depois[i]) {
      p.passo = Plano::Passo::depois;
      p.chave = fontes[i].chave;
    } else {
      p = planejar(fontes[i], std::move(cursores[proximo_cursor++]), fontes[i].listagem);
    }
    if (p.passo == Plano::Passo::ler) {
      r.a_ler.push_back(i);
      r.bytes += p.bytes;
    }
    r.planos.push_back(std::move(p));
  }
  return r;
}

void ingerir_logs(Store& banco, const std::vector<Fonte>& fontes, const Progresso& progresso,
                  ResumoIngestao& r) {
  const Planos planejado = planejar_todos(banco, fontes);
  const std::vector<Plano>& planos = planejado.planos;
  const std::vector<std::size_t>& a_ler = planejado.a_ler;
  ProgressoIngestao andamento{0, fontes.size(), 0, planejado.bytes};

  Oficina oficina;
  LeituraAntecipada antecipada(
      a_ler.size(),
      [&](std::size_t k, const Entregar& entregar) {
        return ler_sem_excecao(fontes[a_ler[k]], planos[a_ler[k]], oficina, entregar);
      },
      a_ler.size() > 1);
  std::optional<Oficina> oficina_local;  // for the rare late files, read on this thread

  for (std::size_t i = 0; i < fontes.size(); ++i) {
    const Plano& p = planos[i];
    switch (p.passo) {
      case Plano::Passo::nada:
        break;
      case Plano::Passo::falha:
        r.erros.push_back(p.erro);
        break;
      case Plano::Passo::ler:
        gravar(
            banco, p.chave, [&](const Entregar& e) { return antecipada.proximo(e); }, r);
        break;
      case Plano::Passo::depois: {
        const Plano agora =
            planejar(fontes[i], banco.cursor(fontes[i].chave), instantaneo(fontes[i].caminho));
        if (agora.passo == Plano::Passo::falha) {
          r.erros.push_back(agora.erro);
        } else if (agora.passo == Plano::Passo::ler) {
          if (!oficina_local) oficina_local.emplace();
          gravar(
              banco, agora.chave,
              [&](const Entregar& e) { return ler_sem_excecao(fontes[i], agora, *oficina_local, e); }, r);
        }
        break;
      }
    }
    andamento.arquivos_feitos = i + 1;
    andamento.bytes_feitos += p.bytes;
    if (progresso) progresso(andamento);
  }
}

std::int64_t menos_saturado(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  return __builtin_sub_overflow(a, b, &r) ? std::numeric_limits<std::int64_t>::min() : r;
}

void ingerir_opencode(Store& banco, const fs::path& caminho, ResumoIngestao& r) {
  struct stat st {};
  if (::stat(caminho.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  const std::string chave = caminho_texto(caminho);
  const auto cursor = banco.cursor(chave);
  if (!cursor) {
    r.erros.push_back(linha_de_erro(chave, cursor.erro()));
    return;
  }
  const std::optional<Cursor>& antigo = *cursor;
  Resultado<std::vector<TokenLinha>> lidas = std::vector<TokenLinha>{};
  try {
    lidas = ler_opencode(caminho, menos_saturado(antigo ? antigo->offset : 0, kSobreposicaoOpenCode));
  } catch (const std::exception& e) {
    lidas = Erro{e.what(), {}, 0};
  }
  if (!lidas) {
    r.erros.push_back(linha_de_erro(chave, lidas.erro()));
    return;
  }
  std::vector<Cursor> cursores;
  if (!lidas->empty()) {
    std::int64_t maior = std::numeric_limits<std::int64_t>::min();
    for (const TokenLinha& t : *lidas)
      maior = std::max(maior, t.quando);
    if (antigo) maior = std::max(maior, antigo->offset);
    cursores.push_back(Cursor{chave, maior, 0, 0, std::nullopt});
  }
  const auto novas = banco.tokens_gravar(*lidas, cursores);
  if (!novas) {
    r.erros.push_back(linha_de_erro(chave, novas.erro()));
    return;
  }
  somar(r.novos, *novas);
  somar(r.arquivos, 1);
}

}  // namespace

ResumoIngestao ingerir(Store& banco, const Raizes& raizes) {
  return ingerir(banco, raizes, Progresso());
}

ResumoIngestao ingerir(Store& banco, const Raizes& raizes, const Progresso& progresso) {
  std::vector<Fonte> fontes;
  const auto listar = [&](const fs::path& raiz, bool (*filtro)(std::string_view), TipoLog tipo) {
    for (Listado& l : listar_arquivos(raiz, filtro)) {
      std::string chave = utf8_lossy(l.caminho);
      fontes.push_back({std::move(l.caminho), tipo, std::move(chave), std::move(l.estado)});
    }
  };
  for (const fs::path& raiz : sem_pastas_repetidas(raizes.claude))
    listar(raiz, log_claude, TipoLog::claude);
  listar(raizes.codex, log_codex, TipoLog::codex);

  ResumoIngestao r;
  somar(r.arquivos, fontes.size());
  ingerir_logs(banco, fontes, progresso, r);
  ingerir_opencode(banco, raizes.opencode, r);
  return r;
}

ResumoIngestao ingerir_tokens(const std::string& db) {
  return ingerir_tokens(db, Progresso()).resumo;
}

ExecucaoIngestao ingerir_tokens(const std::string& db, const Progresso& progresso) {
  auto banco = Store::open(expandir(db).native());
  if (!banco) {
    ResumoIngestao r;
    r.erros.push_back(t("não consegui abrir ", "couldn’t open ") + db + ": " + banco.erro().texto());
    return {std::move(r), false};
  }
  return {ingerir(*banco, Raizes::padrao(), progresso), true};
}

}  // namespace zn
