/*
 * Reads the main application's settings text straight from its SQLite file, and turns every
 * failure (an open error, a missing table or row, an unreadable column) into no value.
 */
#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>

#include "sqlite.hpp"
#include "zn/store.hpp"

namespace zn {

std::optional<std::string> ler_configuracao_app(const std::string& caminho) {
  // Read-only and without CREATE: a missing file must stay missing.
  sqlite3* bruto = nullptr;
  const int rc = sqlite3_open_v2(caminho.c_str(), &bruto, SQLITE_OPEN_READONLY, nullptr);
  // The close runs even when opening failed, since SQLite can still hand back a handle that must
  // be released.
  const auto fechar = [](sqlite3* db) { sqlite3_close_v2(db); };
  std::unique_ptr<sqlite3, decltype(fechar)> db(bruto, fechar);
  if (rc != SQLITE_OK) return std::nullopt;

  auto consulta = sqlite::Instrucao::preparar(db.get(), "SELECT value FROM app_state WHERE key = 'settings'");
  if (!consulta) return std::nullopt;
  auto linha = consulta->passo();
  if (!linha || !*linha) return std::nullopt;
  sqlite::Colunas c(*consulta);
  auto valor = c.texto(0);
  if (c.erro()) return std::nullopt;
  return valor;
}

}  // namespace zn
