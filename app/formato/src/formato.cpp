#include "zn/formato.hpp"

#include <cmath>
#include <cstdio>

#include "zn/idioma.hpp"
#include "zn/usage/limites.hpp"

namespace zn::formato {
namespace {

std::string trocar(std::string texto, std::string_view marca, std::string_view valor) {
  for (auto i = texto.find(marca); i != std::string::npos; i = texto.find(marca, i + valor.size())) {
    texto.replace(i, marca.size(), valor);
  }
  return texto;
}

// A shell word: the text in single quotes, each quote inside closed,
// escaped and reopened.
std::string citar(std::string_view texto) {
  std::string r = "'";
  for (const char c : texto) {
    if (c == '\'') {
      r += "'\\''";
    } else {
      r += c;
    }
  }
  return r + "'";
}

}  // namespace

std::string reinicio(std::int64_t segundos) {
  if (segundos < 1) return t("janela nova", "new window");
  return t("reinicia em ", "resets in ") + formatar_duracao(segundos);
}

std::string pct(double valor) {
  if (!std::isfinite(valor))
    return (std::isnan(valor) ? "0" : (valor > 0 ? "inf" : "-inf")) + std::string("%");
  const double inteiro = std::trunc(valor);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f%%", inteiro == 0 ? 0.0 : inteiro);
  return buf;
}

std::string lido(std::int64_t ha_segundos) {
  const std::string d = formatar_duracao(ha_segundos);
  return t("lido há " + d, "read " + d + " ago");
}

std::string nome(Provedor p) {
  return std::string(provedor_nome(p));
}

std::optional<std::string> mensagem(const Leitura& leitura) {
  const std::string n = nome(leitura.provedor);
  const bool tem_janelas = !leitura.janelas.empty();
  using C = EstadoLeitura::Caso;
  switch (leitura.estado.caso) {
    case C::ok:
      if (tem_janelas) return std::nullopt;
      return t("sem uso recente", "no recent usage");
    case C::naoInstalado:
      return trocar(t("{nome} não encontrado", "{nome} not found"), "{nome}", n);
    case C::naoLogado:
      return trocar(t("Entre no {nome} para ver o uso", "Sign in to {nome} to see usage"), "{nome}", n);
    case C::telaDesconhecida:
      if (!leitura.estado.versao) return t("Não consegui ler o /usage", "Couldn't read /usage");
      return trocar(t("Não consegui ler o /usage (versão {v})", "Couldn't read /usage (version {v})"), "{v}",
                    *leitura.estado.versao);
    case C::tempoEsgotado:
      if (tem_janelas) return std::nullopt;
      return trocar(t("O {nome} não respondeu ao /usage; tento de novo em instantes",
                      "{nome} didn't respond to /usage; trying again shortly"),
                    "{nome}", n);
    case C::pastaNaoConfiavel:
      return trocar(
          t("Confirme a pasta do medidor no {nome} uma vez", "Confirm the meter's folder in {nome} once"),
          "{nome}", n);
  }
  return std::nullopt;
}

std::string selo(Faixa f) {
  switch (f) {
    case Faixa::bom:
      return t("Bom", "Good");
    case Faixa::atencao:
      return t("Atenção", "Caution");
    case Faixa::acima:
      return t("Acima", "Over");
  }
  return {};
}

std::optional<std::string> rotulo_origem(Origem o) {
  if (o == Origem::estimado) return t("estimado", "estimated");
  return std::nullopt;
}

CorFaixa cor(Faixa f) {
  switch (f) {
    case Faixa::bom:
      return CorFaixa::verde;
    case Faixa::atencao:
      return CorFaixa::ambar;
    case Faixa::acima:
      return CorFaixa::vermelho;
  }
  return CorFaixa::verde;
}

std::string ritmada(double r) {
  return ritmada_semanal(r);
}

std::string acaba_em(std::int64_t segundos) {
  return acaba_em_texto(segundos);
}

std::string rotulo(const Janela& j) {
  return rotulo_da_janela(j);
}

std::string desatualizado() {
  return t("desatualizado", "outdated");
}

std::string sem_leituras() {
  return t("Nenhuma leitura ainda.", "No readings yet.");
}

std::string script_confirmar_pasta(std::string_view pasta, std::string_view programa,
                                   std::string_view shell) {
  return "#!" + std::string(shell) + " -l\ncd " + citar(pasta) + " && " + citar(programa) + "\n";
}

}  // namespace zn::formato
