// Token ingestion as the commands run it: a progress line on standard error
// when that is a terminal, cleared before anything else is printed.
#pragma once

#include <string>

#include "zn/usage/tokens.hpp"

namespace zn::cli {

ExecucaoIngestao ingerir_com_progresso(const std::string& db);

}  // namespace zn::cli
