// The steps that bring a freshly opened connection up to date, in the order
// init runs them. Each stops at its first failing statement.
#pragma once

#include <sqlite3.h>

#include "zn/resultado.hpp"

namespace zn::store_interno {

// Pragmas, then every table and index that is missing.
Resultado<Nada> criar_schema(sqlite3* db);
// Adds the columns older files lack, decided by column presence.
Resultado<Nada> migrate(sqlite3* db);
// Strips the Windows verbatim prefix from project paths, merging a project
// into its twin when the clean path is already stored.
Resultado<Nada> migrar_caminhos_verbatim(sqlite3* db);
// Default prices and billing settings; existing rows are left alone.
Resultado<Nada> semear_precos(sqlite3* db);
Resultado<Nada> semear_uso_config(sqlite3* db);

}  // namespace zn::store_interno
