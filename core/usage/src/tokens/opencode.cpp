// OpenCode keeps its messages in its own SQLite database; each assistant
// message is one token row.
#include <sqlite3.h>

#include <memory>

#include "json.hpp"

namespace zn::tokens {
namespace {

constexpr int kEsperaMs = 2000;

// json_extract fails the whole query on one message whose data is not JSON,
// so such a message is passed over first; CASE makes sure json_valid is
// asked before json_extract is. Data that is not text stays an error (below).
constexpr const char* kConsulta =
    "SELECT m.id, m.data, s.directory FROM message m LEFT JOIN session s ON s.id = m.session_id "
    "WHERE CASE WHEN typeof(m.data) = 'text' AND NOT json_valid(m.data) THEN 0 "
    "ELSE json_extract(m.data, '$.role') = 'assistant' "
    "AND CAST(json_extract(m.data, '$.time.created') AS INTEGER) > ?1 END";

struct Fechar {
  void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
  void operator()(sqlite3_stmt* s) const noexcept { sqlite3_finalize(s); }
};

Erro erro_de(sqlite3* db) {
  return Erro{sqlite3_errmsg(db), {}, sqlite3_extended_errcode(db)};
}

std::string_view coluna_texto(sqlite3_stmt* s, int c) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
  return {p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(s, c))};
}

struct Mensagem {
  std::string id;
  std::string dados;
  std::string pasta;
};

TokenLinha linha_de(const Mensagem& m, Json dados) {
  TokenLinha t;
  t.chave = "opencode:" + m.id;
  t.fonte = "opencode";
  t.provedor = "opencode";
  t.modelo = texto(membro(dados, "modelID")).value_or("");
  t.cwd = m.pasta;
  const auto tempo = membro(dados, "time");
  t.quando = tempo ? inteiro(*tempo, "created") : 0;
  if (const auto tokens = membro(dados, "tokens")) {
    t.entrada = inteiro(*tokens, "input");
    t.saida = inteiro(*tokens, "output");
    if (const auto cache = membro(*tokens, "cache")) {
      t.cache_lido = inteiro(*cache, "read");
      t.cache_escrito = inteiro(*cache, "write");
    }
  }
  double custo = 0;
  if (const auto c = membro(dados, "cost");
      c && c->get_double().get(custo) == simdjson::SUCCESS && custo > 0) {
    t.custo_informado = custo;
  }
  return t;
}

// The assistant messages after `limite`, every row read before any is parsed
// so that the database is closed as soon as the query is done.
Resultado<std::vector<Mensagem>> consultar(const std::filesystem::path& banco, std::int64_t limite) {
  sqlite3* bruto = nullptr;
  const int rc = sqlite3_open_v2(banco.c_str(), &bruto, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  const std::unique_ptr<sqlite3, Fechar> db(bruto);
  if (!db) return Erro{sqlite3_errstr(rc), {}, rc};
  if (rc != SQLITE_OK) return erro_de(db.get());
  sqlite3_busy_timeout(db.get(), kEsperaMs);

  sqlite3_stmt* cru = nullptr;
  if (sqlite3_prepare_v2(db.get(), kConsulta, -1, &cru, nullptr) != SQLITE_OK) return erro_de(db.get());
  const std::unique_ptr<sqlite3_stmt, Fechar> consulta(cru);
  sqlite3_bind_int64(consulta.get(), 1, limite);

  std::vector<Mensagem> mensagens;
  for (;;) {
    const int passo = sqlite3_step(consulta.get());
    if (passo == SQLITE_DONE) return mensagens;
    if (passo != SQLITE_ROW) return erro_de(db.get());
    if (sqlite3_column_type(consulta.get(), 0) != SQLITE_TEXT ||
        sqlite3_column_type(consulta.get(), 1) != SQLITE_TEXT) {
      return Erro{"o id ou os dados de uma mensagem não são texto", {}, SQLITE_MISMATCH};
    }
    Mensagem m{
        std::string(coluna_texto(consulta.get(), 0)), std::string(coluna_texto(consulta.get(), 1)), {}};
    if (sqlite3_column_type(consulta.get(), 2) == SQLITE_TEXT) m.pasta = coluna_texto(consulta.get(), 2);
    mensagens.push_back(std::move(m));
  }
}

}  // namespace

Resultado<std::vector<TokenLinha>> ler_opencode(const std::filesystem::path& banco, std::int64_t limite) {
  const auto mensagens = consultar(banco, limite);
  if (!mensagens) return mensagens.erro();
  Analisador analisador;
  std::vector<TokenLinha> linhas;
  linhas.reserve(mensagens->size());
  for (const Mensagem& m : *mensagens) {
    // Data that is not one JSON value is passed over, as a bad log line is.
    if (const auto dados = analisador.impl().analisar(m.dados)) linhas.push_back(linha_de(m, *dados));
  }
  return linhas;
}

}  // namespace zn::tokens
