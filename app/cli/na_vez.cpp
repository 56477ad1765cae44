#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>

#include "cli.hpp"

namespace zn::cli {
namespace {

// A timer that fires every minute lands a little after each whole minute;
// without this margin a 5-minute interval would run every 6 minutes.
constexpr std::int64_t kFolgaSegundos = 30;

std::optional<std::int64_t> ler_marca(const std::filesystem::path& marca) {
  std::ifstream in(marca);
  std::stringstream buf;
  buf << in.rdbuf();
  const std::string texto = buf.str();
  std::int64_t valor = 0;
  const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
  if (erro != std::errc() || texto.empty()) return std::nullopt;
  return valor;
}

}  // namespace

bool na_vez(const std::filesystem::path& marca, std::int64_t agora, std::uint32_t intervalo_min) {
  const auto anterior = ler_marca(marca);
  const std::int64_t periodo = static_cast<std::int64_t>(intervalo_min) * 60;
  // A time in the future (the clock was set back) does not hold runs off.
  if (anterior && *anterior <= agora && agora - *anterior < periodo - kFolgaSegundos) return false;
  // Written whole under another name, then renamed: a run that reads it at
  // the same time sees the old time or the new one.
  const std::filesystem::path temporario = marca.string() + ".tmp";
  {
    std::ofstream out(temporario, std::ios::trunc);
    out << agora << "\n";
  }
  std::error_code ec;
  std::filesystem::rename(temporario, marca, ec);
  return true;
}

}  // namespace zn::cli
