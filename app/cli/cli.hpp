// Internal pieces of the zn-usage command.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "zn/usage/medidor.hpp"
#include "zn/usage/relatorio.hpp"
#include "zn/usage/tipos.hpp"

namespace zn::cli {

// What `zn-usage report` was asked for.
struct OpcoesReport {
  PedidoRelatorio pedido;
  bool janela = false;  // report window
  bool ajuda = false;   // report --help
};

struct Opcoes {
  enum class Comando { status, ingest, history, ajuda, versao, report } comando = Comando::ajuda;
  bool cached = false;
  bool json = false;
  bool notify = false;
  std::vector<Provedor> provedores{Provedor::claude, Provedor::codex, Provedor::antigravity};
  std::optional<std::string> db;
  std::uint32_t intervalo_min = 5;
  // history: the window ids shown (all when empty) and how many days back.
  std::vector<std::string> janelas;
  std::optional<std::uint32_t> dias;  // 7 when not given
  OpcoesReport report;
};

// The options, or a one-line usage error.
std::variant<Opcoes, std::string> ler_opcoes(const std::vector<std::string>& args);
extern const char* const kAjuda;

// Everything one status run gathered.
struct Resultado {
  std::int64_t agora = 0;
  std::vector<Leitura> leituras;
  Icone icone;
  std::optional<std::vector<Aviso>> avisos;
  std::optional<std::string> erro_banco;
};

// `report`'s own options, when args name that command; none otherwise.
std::optional<std::variant<Opcoes, std::string>> ler_opcoes_report(const std::vector<std::string>& args);
extern const char* const kAjudaReport;

int status(const Opcoes& o);
int ingest(const Opcoes& o);
int historico(const Opcoes& o);

// The meter the way every command opens it: the chosen database, the
// shell's probe folder and saved thresholds, the language the desktop shell
// would take.
std::shared_ptr<Medidor> abrir_medidor(const Opcoes& o);

std::string relatorio(const Resultado& r, bool cores);
std::string documento_json(const Resultado& r);

int report(const Opcoes& o);

}  // namespace zn::cli
