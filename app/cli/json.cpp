
/*
 * Turns a status run's Resultado into one JSON document: each reading with its windows, each
 * window given the pace, band and projected end worked out for the run's time, then the icon, the
 * alerts and any database error. Absent optionals become null through opcional, and keys keep the
 * order they are written in.
 */
#include "json.hpp"
#include "cli.hpp"
#include "zn/usage/limites.hpp"

namespace zn::cli {
namespace {

// Pace, band and end all use the same `agora` written at the document's top, so they agree with
// it.
Json janela_json(const Janela& j, std::int64_t agora) {
  const auto ritmada = ritmada_de(j, agora);
  Json o;
  o["id"] = j.id;
  o["rotulo"] = j.rotulo;
  o["usado_pct"] = j.usado_pct;
  o["reinicia_em"] = opcional(j.reinicia_em);
  o["duracao_min"] = j.duracao_min;
  o["origem"] = origem_texto(j.origem);
  o["ritmada"] = opcional(ritmada);
  o["faixa"] = faixa_texto(faixa_de(ritmada));
  o["acaba_em"] = opcional(acaba_em_de(j, agora));
  return o;
}

}  // namespace

std::string documento_json(const Resultado& r) {
  Json doc;
  doc["agora"] = r.agora;
  Json leituras = Json::array();
  for (const Leitura& l : r.leituras) {
    Json o;
    o["provedor"] = provedor_texto(l.provedor);
    o["estado"] = estado_texto(l.estado.caso);
    o["versao"] = opcional(l.estado.versao);
    o["desatualizada"] = l.desatualizada;
    o["lido_em"] = l.lido_em;
    Json janelas = Json::array();
    for (const Janela& j : l.janelas)
      janelas.push_back(janela_json(j, r.agora));
    o["janelas"] = std::move(janelas);
    leituras.push_back(std::move(o));
  }
  doc["leituras"] = std::move(leituras);
  doc["icone"] = Json{{"texto", opcional(r.icone.texto)}, {"faixa", faixa_texto(r.icone.faixa)}};
  // The avisos key is left out when no alerts were gathered, whereas erro_banco is written as
  // null.
  if (r.avisos) {
    Json avisos = Json::array();
    for (const Aviso& a : *r.avisos) {
      avisos.push_back(Json{{"provedor", provedor_texto(a.provedor)},
                            {"janela", a.janela},
                            {"limite", a.limite},
                            {"reinicia_em", opcional(a.reinicia_em)},
                            {"texto", a.texto}});
    }
    doc["avisos"] = std::move(avisos);
  }
  doc["erro_banco"] = opcional(r.erro_banco);
  // Texts read from logs and screens may hold invalid UTF-8; replace it
  // rather than fail the whole document.
  return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace zn::cli
