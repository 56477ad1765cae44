#include "arquivo.hpp"

#include <string_view>
#include <unordered_map>

namespace zn::tokens {
namespace {

// The context to go on with at `inicio`: the stored one when it reads back;
// otherwise (stored before contexts were kept, or damaged) it is rebuilt by
// reading the file up to `inicio` again, so that new rows never take the
// line numbers, and so the keys, of rows already stored.
Resultado<ContextoCodex> contexto_em(const Descritor& arquivo, const std::string& chave, const Cursor& cursor,
                                     std::int64_t inicio, Oficina& oficina) {
  if (cursor.contexto) {
    if (auto guardado = contexto_de_json(*cursor.contexto)) return *std::move(guardado);
  }
  ContextoCodex contexto;
  if (auto r = arquivo.posicionar(0); !r) return r.erro();
  std::vector<TokenLinha> descartadas;  // stored by earlier runs
  const auto lido =
      ler_linhas(arquivo, static_cast<std::uint64_t>(inicio), oficina.buffer, [&](std::string_view t) {
        descartadas.clear();
        contexto.linhas +=
            ler_codex_tokens(t, chave, contexto.linhas, contexto, oficina.analisador, descartadas);
      });
  if (!lido) return lido.erro();
  return contexto;
}

// The store keeps one row per key: the values of the key's last row, in the
// place its first row took (tokens_gravar's rule). Claude writes one line
// per content block, each with the message's id, so handing the store only
// that one row per key stores the very same table with far fewer statements.
void juntar_repetidas(std::vector<TokenLinha>& linhas) {
  std::unordered_map<std::string_view, std::size_t> lugar;
  lugar.reserve(linhas.size());
  std::size_t n = 0;
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    const auto achado = lugar.find(linhas[i].chave);
    if (achado == lugar.end()) {
      if (n != i) linhas[n] = std::move(linhas[i]);
      // Kept slots keep their key string untouched, so the view stays valid.
      lugar.emplace(linhas[n].chave, n);
      ++n;
      continue;
    }
    TokenLinha& primeira = linhas[achado->second];
    TokenLinha& ultima = linhas[i];
    primeira.fonte = std::move(ultima.fonte);
    primeira.provedor = std::move(ultima.provedor);
    primeira.modelo = std::move(ultima.modelo);
    primeira.cwd = std::move(ultima.cwd);
    primeira.quando = ultima.quando;
    primeira.entrada = ultima.entrada;
    primeira.saida = ultima.saida;
    primeira.cache_lido = ultima.cache_lido;
    primeira.cache_escrito = ultima.cache_escrito;
    primeira.custo_informado = ultima.custo_informado;
  }
  linhas.resize(n);
}

}  // namespace

Resultado<Cursor> ler_log(const std::string& caminho, TipoLog tipo, const std::string& chave,
                          const std::optional<Cursor>& cursor, const Instantaneo& agora, Oficina& oficina,
                          const Entregar& entregar) {
  const std::int64_t inicio = offset_inicial(cursor, agora);
  auto arquivo = Descritor::abrir(caminho);
  if (!arquivo) return arquivo.erro();

  ContextoCodex contexto;
  if (tipo == TipoLog::codex && inicio > 0) {
    auto c = contexto_em(*arquivo, chave, *cursor, inicio, oficina);
    if (!c) return c.erro();
    contexto = std::move(c).valor();
  }
  if (auto r = arquivo->posicionar(inicio); !r) return r.erro();

  std::vector<TokenLinha> parte;
  const auto entregar_parte = [&] {
    if (parte.empty()) return;
    juntar_repetidas(parte);
    entregar(std::move(parte));
    parte = {};
  };
  const auto consumido = ler_linhas(*arquivo, std::nullopt, oficina.buffer, [&](std::string_view trecho) {
    if (tipo == TipoLog::claude) {
      ler_claude(trecho, oficina.analisador, parte);
    } else {
      contexto.linhas +=
          ler_codex_tokens(trecho, chave, contexto.linhas, contexto, oficina.analisador, parte);
    }
    if (parte.size() >= kLinhasPorParte) entregar_parte();
  });
  if (!consumido) return consumido.erro();
  entregar_parte();

  Cursor novo{chave, inicio + static_cast<std::int64_t>(*consumido), agora.tamanho, agora.mtime, {}};
  if (tipo == TipoLog::codex) {
    auto json = contexto_json(contexto);
    if (!json) return json.erro();
    novo.contexto = std::move(json).valor();
  }
  return novo;
}

}  // namespace zn::tokens
