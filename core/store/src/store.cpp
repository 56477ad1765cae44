#include "zn/store.hpp"

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "inicializacao.hpp"
#include "sqlite.hpp"

namespace zn {
namespace {

// The connection is only ever used by one thread at a time, under its
// owner's lock, so SQLite's own mutex is left out.
constexpr int kFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;

Resultado<Nada> init(sqlite3* db) {
  using namespace store_interno;
  for (auto passo : {criar_schema, migrate, migrar_caminhos_verbatim, semear_precos, semear_uso_config}) {
    if (auto r = passo(db); !r) return r;
  }
  return Nada{};
}

Resultado<Nada> criar_pastas(const std::string& caminho) {
  const auto pasta = std::filesystem::path(caminho).parent_path();
  if (pasta.empty()) return Nada{};
  std::error_code ec;
  std::filesystem::create_directories(pasta, ec);  // 0777 before the umask
  if (ec) return Erro{pasta.string() + ": " + ec.message(), {}, ec.value()};
  return Nada{};
}

// A connection with the complete schema, or the error of the first step that
// failed (the connection is then closed).
Resultado<sqlite3*> conectar(const char* nome) {
  sqlite3* bruto = nullptr;
  const int rc = sqlite3_open_v2(nome, &bruto, kFlags, nullptr);
  const auto fechar = [](sqlite3* db) { sqlite3_close_v2(db); };
  std::unique_ptr<sqlite3, decltype(fechar)> db(bruto, fechar);
  if (!db) return Erro{sqlite3_errstr(rc), {}, rc};
  sqlite3_extended_result_codes(db.get(), 1);
  if (rc != SQLITE_OK) return sqlite::erro_de(db.get());
  if (auto r = init(db.get()); !r) return r.erro();
  return db.release();
}

}  // namespace

void Store::Fechar::operator()(sqlite3* db) const noexcept {
  sqlite3_close_v2(db);
}
Store::Store(std::unique_ptr<sqlite3, Fechar> db) noexcept : db_(std::move(db)) {}
Store::Store(Store&&) noexcept = default;
Store& Store::operator=(Store&&) noexcept = default;
Store::~Store() = default;

Resultado<Store> Store::open(const std::string& caminho) {
  // SQLite would open a private temporary database that vanishes on close:
  // everything written would be lost without a word.
  if (caminho.empty()) return Erro{"caminho do banco vazio", {}, SQLITE_CANTOPEN};
  if (auto r = criar_pastas(caminho); !r) return r.erro();
  auto db = conectar(caminho.c_str());
  if (!db) return db.erro();
  return Store(std::unique_ptr<sqlite3, Fechar>(*db));
}

Resultado<Store> Store::open_in_memory() {
  auto db = conectar(":memory:");
  if (!db) return db.erro();
  return Store(std::unique_ptr<sqlite3, Fechar>(*db));
}

}  // namespace zn
