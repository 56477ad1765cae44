
/*
 * Turns a Relatorio, or a list of JanelaTokens, into one JSON document that ends in a newline.
 * Each report row and each of its detail rows goes through linha_json, which writes the token
 * counts through tokens. The total row uses the same layout but has no period key. Both public
 * functions finish in texto, which writes compact JSON and replaces invalid UTF-8 instead of
 * throwing.
 */
#include "json.hpp"
#include "report.hpp"
#include "zn/usage/medidor.hpp"

namespace zn::cli {
namespace {

// These are the same words agrupamento_de in the options parser accepts, so the "relatorio" value
// reads back as the command word.
const char* nome_agrupamento(Agrupamento a) {
  switch (a) {
    case Agrupamento::diario:
      return "daily";
    case Agrupamento::semanal:
      return "weekly";
    case Agrupamento::mensal:
      return "monthly";
    case Agrupamento::projeto:
      return "project";
    case Agrupamento::modelo:
      return "model";
  }
  // Reached only for a value outside the five enumerators, which gives an empty string.
  return "";
}

void tokens(Json& o, const ContagemTokens& t) {
  o["entrada"] = t.entrada;
  o["saida"] = t.saida;
  o["cache_escrito"] = t.cache_escrito;
  o["cache_lido"] = t.cache_lido;
  o["total"] = t.total();
}

// com_periodo is false only for the total row, whose key names no period.
Json linha_json(const LinhaRelatorio& l, bool com_periodo) {
  Json o;
  if (com_periodo) o["periodo"] = l.chave;
  o["fontes"] = l.fontes;
  o["modelos"] = l.modelos;
  tokens(o, l.tokens);
  o["custo"] = opcional(l.custo);
  o["sem_preco"] = l.sem_preco;
  return o;
}

std::string texto(const Json& doc) {
  // Model names and folders come from logs and may hold invalid UTF-8.
  return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace

std::string json_relatorio(const Relatorio& r, const PedidoRelatorio& p) {
  Json doc;
  doc["relatorio"] = nome_agrupamento(p.agrupamento);
  doc["fuso"] = r.fuso;
  // A bound that was not given is written as null, so every document has both keys.
  doc["desde"] = p.desde ? Json(data_texto(*p.desde)) : Json(nullptr);
  doc["ate"] = p.ate ? Json(data_texto(*p.ate)) : Json(nullptr);
  Json linhas = Json::array();
  for (const LinhaRelatorio& l : r.linhas) {
    Json o = linha_json(l, true);
    Json detalhe = Json::array();
    for (const LinhaRelatorio& d : l.detalhe)
      detalhe.push_back(linha_json(d, true));
    o["detalhe"] = std::move(detalhe);
    linhas.push_back(std::move(o));
  }
  doc["linhas"] = std::move(linhas);
  doc["total"] = linha_json(r.total, false);
  doc["sem_preco"] = r.sem_preco;
  return texto(doc);
}

std::string json_janela(const std::vector<JanelaTokens>& janelas, std::int64_t agora) {
  Json doc;
  // Lets a consumer derive the same relative times the text form computes, reinicia_em - agora and
  // agora - inicio.
  doc["agora"] = agora;
  Json lista = Json::array();
  for (const JanelaTokens& j : janelas) {
    Json o;
    o["provedor"] = provedor_id(j.provedor);
    o["janela"] = j.janela.id;
    o["usado_pct"] = j.janela.usado_pct;
    o["reinicia_em"] = opcional(j.janela.reinicia_em);
    o["inicio"] = j.inicio;
    tokens(o, j.tokens);
    o["custo"] = opcional(j.custo);
    o["sem_preco"] = j.sem_preco;
    o["tokens_por_minuto"] = j.tokens_por_minuto;
    o["dolares_por_hora"] = opcional(j.dolares_por_hora);
    o["tokens_por_pct"] = opcional(j.tokens_por_pct);
    lista.push_back(std::move(o));
  }
  doc["janelas"] = std::move(lista);
  return texto(doc);
}

}  // namespace zn::cli
