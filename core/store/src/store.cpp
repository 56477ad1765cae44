// Placeholder until the store lands.
#include "zn/store.hpp"

#include <sqlite3.h>

namespace zn {

void Store::Fechar::operator()(sqlite3* db) const noexcept {
  sqlite3_close_v2(db);
}
Store::Store(std::unique_ptr<sqlite3, Fechar> db) noexcept : db_(std::move(db)) {}
Store::Store(Store&&) noexcept = default;
Store& Store::operator=(Store&&) noexcept = default;
Store::~Store() = default;

static Erro pendente() {
  return Erro{"not built yet", {}, 0};
}
Resultado<Store> Store::open(const std::string&) {
  return pendente();
}
Resultado<Store> Store::open_in_memory() {
  return pendente();
}
Resultado<Nada> Store::uso_gravar(const std::vector<UsoLinha>&) {
  return pendente();
}
Resultado<std::vector<UsoLinha>> Store::uso_ultimas() {
  return pendente();
}
Resultado<std::vector<PontoHistorico>> Store::uso_historico(const std::string&, const std::string&,
                                                            std::int64_t) {
  return pendente();
}
Resultado<std::int64_t> Store::uso_podar(std::int64_t) {
  return pendente();
}
Resultado<std::vector<AvisoGravado>> Store::uso_avisos() {
  return pendente();
}
Resultado<Nada> Store::uso_marcar_aviso(const std::string&, const std::string&, const std::string&,
                                        std::optional<std::int64_t>, std::int64_t) {
  return pendente();
}
Resultado<Nada> Store::uso_plano_salvar(const std::string&, const std::string&, std::int64_t) {
  return pendente();
}
Resultado<std::optional<Cursor>> Store::cursor(const std::string&) {
  return pendente();
}
Resultado<std::uint64_t> Store::tokens_gravar(const std::vector<TokenLinha>&, const std::vector<Cursor>&) {
  return pendente();
}
Resultado<std::vector<TokenLinha>> Store::tokens_entre(std::int64_t, std::int64_t) {
  return pendente();
}
std::optional<std::string> ler_configuracao_app(const std::string&) {
  return std::nullopt;
}

}  // namespace zn
