#include "orfao.hpp"

#include <signal.h>

#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

#include "zn/pty/executar.hpp"
#include "zn/texto.hpp"

namespace zn::sonda {
namespace {

namespace fs = std::filesystem;

std::optional<std::int32_t> ler_pid(std::string_view texto) {
  texto = aparar(texto);
  if (!texto.empty() && texto.front() == '+') texto.remove_prefix(1);
  std::int32_t pid = 0;
  const auto fim = texto.data() + texto.size();
  const auto [ptr, ec] = std::from_chars(texto.data(), fim, pid);
  if (texto.empty() || ec != std::errc() || ptr != fim) return std::nullopt;
  return pid;
}

std::string ultimo_componente(std::string_view caminho) {
  return fs::path(std::string(caminho)).filename().string();
}

}  // namespace

void matar_orfao(const fs::path& pasta, std::string_view rotulo, std::string_view programa) {
  const fs::path arquivo = pasta / (std::string(rotulo) + ".pid");
  // Only a regular file: opening a FIFO would block, and reading a folder
  // makes the stream throw.
  std::error_code ec;
  if (!fs::is_regular_file(arquivo, ec)) return;
  std::string conteudo;
  try {
    std::ifstream f(arquivo, std::ios::binary);
    if (!f) return;
    conteudo.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    return;  // a read error: the file says nothing
  }
  const auto pid = ler_pid(conteudo);
  if (!pid) return;
  fs::remove(arquivo, ec);
  if (*pid < 2) return;

  const auto ps = executar("/bin/ps", {"-o", "ppid=,comm=", "-p", std::to_string(*pid)});
  if (!ps) return;
  const std::string saida = utf8_lossy(ps->saida);
  const std::string_view linha = aparar(saida);
  // ps prints the parent id, white space, then the command name.
  const std::size_t espaco = linha.find_first_of(" \t\n\r\f\v");
  if (espaco == std::string_view::npos || espaco == 0) return;
  const std::string_view pai = aparar(linha.substr(0, espaco));
  const std::string_view comando = aparar(linha.substr(espaco + 1));
  if (comando.empty()) return;
  if (pai == "1" && ultimo_componente(comando) == ultimo_componente(programa)) {
    ::kill(-*pid, SIGKILL);
    ::kill(*pid, SIGKILL);
  }
}

}  // namespace zn::sonda
