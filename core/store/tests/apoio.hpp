// Test support: a temporary folder and a second, raw connection to the same
// file for setting up fixtures and looking behind the store's back.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zn::teste {

// Owns a fresh folder whose name mkdtemp makes unique by replacing the XXXXXX suffix in place; the
// destructor removes the folder and everything under it, and the error_code overload keeps a
// failed removal from throwing out of the destructor.
class PastaTemp {
 public:
  PastaTemp() {
    std::string modelo = (std::filesystem::temp_directory_path() / "zn_store_XXXXXX").string();
    // A failure is recorded, not thrown, so the test goes on with the unreplaced template as its
    // path.
    if (mkdtemp(modelo.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    caminho_ = modelo;
  }
  ~PastaTemp() {
    std::error_code ec;
    std::filesystem::remove_all(caminho_, ec);
  }
  // Copying is deleted because two copies would both remove the same folder.
  PastaTemp(const PastaTemp&) = delete;
  PastaTemp& operator=(const PastaTemp&) = delete;

  const std::filesystem::path& caminho() const { return caminho_; }
  // Returns the joined path as a string, the form Store::open and Bruto take; the name may contain
  // subfolders that do not exist yet.
  std::string operator/(const std::string& nome) const { return (caminho_ / nome).string(); }

 private:
  std::filesystem::path caminho_;
};

// Rows as text; NULL reads as "NULL".
using Linhas = std::vector<std::vector<std::string>>;

// A plain sqlite3 connection, separate from the store's, used to build fixtures before the store
// opens, to change rows under it, or to read what it wrote.
class Bruto {
 public:
  explicit Bruto(const std::string& caminho) {
    // On failure sqlite3_open usually still hands back a handle, so its message can be reported
    // and the destructor closes it.
    if (sqlite3_open(caminho.c_str(), &db_) != SQLITE_OK) ADD_FAILURE() << sqlite3_errmsg(db_);
  }
  ~Bruto() { sqlite3_close_v2(db_); }
  Bruto(const Bruto&) = delete;
  Bruto& operator=(const Bruto&) = delete;

  // Runs one or more semicolon-separated statements; any failure becomes a non-fatal test failure
  // carrying the SQL and SQLite's message.
  void exec(const std::string& sql) {
    char* erro = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &erro) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << (erro ? erro : "?");
    }
    sqlite3_free(erro);
  }

  // Only the first statement of sql runs; stepping stops at the first result other than
  // SQLITE_ROW, so a step error ends the rows without a failure. Values come back in SQLite's text
  // form, so a REAL 20 reads "20.0".
  Linhas linhas(const std::string& sql) {
    Linhas saida;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
      return saida;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      auto& linha = saida.emplace_back();
      for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
        linha.push_back(t ? t : "NULL");
      }
    }
    sqlite3_finalize(stmt);
    return saida;
  }

  // The first column of the first row.
  std::string valor(const std::string& sql) {
    const auto l = linhas(sql);
    // A row with no row or no column gives this marker, so comparisons fail readably instead of
    // indexing an empty vector.
    return l.empty() || l[0].empty() ? "<nenhuma linha>" : l[0][0];
  }

  sqlite3* get() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace zn::teste
