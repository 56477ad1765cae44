// Internal pieces of the zn-usage command.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zn/formato/barras.hpp"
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
  enum class Comando { status, ingest, ajuda, versao, report } comando = Comando::ajuda;
  // With Comando::ajuda: the command whose help is asked for (ajuda for the
  // general one).
  Comando topico = Comando::ajuda;
  bool cached = false;
  bool json = false;
  bool notify = false;
  std::optional<formato::Barra> barra;  // --format
  bool refresh = false;
  bool due = false;
  std::vector<Provedor> provedores{Provedor::claude, Provedor::codex, Provedor::antigravity};
  std::optional<std::string> db;
  // None: the interval the desktop meter's settings hold.
  std::optional<std::uint32_t> intervalo_min;
  OpcoesReport report;
};

// The options, or a one-line usage error.
std::variant<Opcoes, std::string> ler_opcoes(const std::vector<std::string>& args);

// The --help text of `topico` (Comando::ajuda: the general one).
std::string_view ajuda(Opcoes::Comando topico);

// Exit statuses, as the manual page documents them.
inline constexpr int kSaidaOk = 0;
inline constexpr int kSaidaNadaLido = 1;
inline constexpr int kSaidaUso = 2;

// The database the command works on: --db, else the shell's.
std::string banco_em_uso(const Opcoes& o);

// For --due: true when `intervalo_min` has passed since the time kept in
// `marca` (or it holds none); the time is then replaced by `agora`, before
// the refresh, so a long refresh is not started twice. A little early counts:
// a timer that fires every minute must not skip a whole extra minute.
bool na_vez(const std::filesystem::path& marca, std::int64_t agora, std::uint32_t intervalo_min);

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

std::string relatorio(const Resultado& r, bool cores);
std::string documento_json(const Resultado& r);

int report(const Opcoes& o);

}  // namespace zn::cli
