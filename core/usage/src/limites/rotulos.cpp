#include <string_view>

#include "internos.hpp"
#include "zn/idioma.hpp"
#include "zn/usage/limites.hpp"

namespace zn {
namespace {

void tirar_sufixos(std::string_view& texto, std::string_view sufixo) {
  while (texto.ends_with(sufixo))
    texto.remove_suffix(sufixo.size());
}

}  // namespace

std::string nome_do_grupo(std::string_view nome) {
  if (nome == "Claude e GPT") return t(nome, "Claude and GPT");
  return std::string(nome);
}

std::string rotulo_da_janela(const Janela& j) {
  if (j.id == "5h") return t("Sessão (5 h)", "Session (5 h)");
  if (j.id == "semanal") return t("7 dias", "7 days");
  if (j.id.starts_with("semanal:")) {
    // Readers label group windows in Portuguese; labels stored by an older
    // build may carry the English suffix as well.
    std::string_view nome = j.rotulo;
    tirar_sufixos(nome, " (7 dias)");
    tirar_sufixos(nome, " (7 days)");
    return nome_do_grupo(nome) + t(" (7 dias)", " (7 days)");
  }
  return j.rotulo;
}

}  // namespace zn
