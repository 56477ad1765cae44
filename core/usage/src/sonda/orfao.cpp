#include "orfao.hpp"

#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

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

// The programs that start tools; a copy of this one counts too.
constexpr std::string_view kMedidores[] = {"varnel-medidor", "zn-usage"};

// "/bin/ps -o {campos} -p {pids}" as text; none when it cannot be run.
std::optional<std::string> ps(const std::string& campos, const std::string& pids) {
  const auto r = executar("/bin/ps", {"-o", campos, "-p", pids});
  if (!r) return std::nullopt;
  return utf8_lossy(r->saida);
}

// A line of ps split once, at its first white space: the first column and
// the rest, both trimmed; none when either is missing.
std::optional<std::pair<std::string_view, std::string_view>> colunas(std::string_view linha) {
  linha = aparar(linha);
  const std::size_t espaco = linha.find_first_of(" \t\n\r\f\v");
  if (espaco == std::string_view::npos || espaco == 0) return std::nullopt;
  const std::string_view resto = aparar(linha.substr(espaco + 1));
  if (resto.empty()) return std::nullopt;
  return std::pair{aparar(linha.substr(0, espaco)), resto};
}

// Whether `pai` runs a meter: one of the meter programs, or the same program
// as this process. A tool whose meter ended is adopted by process 1 or by a
// subreaper (a user's service manager), neither of which is a meter.
bool pai_e_medidor(std::string_view pai) {
  if (pai == "1") return false;
  const std::string eu = std::to_string(::getpid());
  const auto saida = ps("pid=,comm=", std::string(pai) + "," + eu);
  if (!saida) return true;  // cannot tell: nothing is killed
  std::optional<std::string> comando_pai, comando_eu;
  std::string_view resto = *saida;
  while (!resto.empty()) {
    const std::size_t fim = resto.find('\n');
    const auto c = colunas(resto.substr(0, fim));
    resto = fim == std::string_view::npos ? std::string_view{} : resto.substr(fim + 1);
    if (!c) continue;
    if (c->first == pai) comando_pai = ultimo_componente(c->second);
    if (c->first == eu) comando_eu = ultimo_componente(c->second);
  }
  if (!comando_pai) return false;  // the parent is gone meanwhile
  for (const std::string_view m : kMedidores)
    if (*comando_pai == m) return true;
  return comando_eu && *comando_pai == *comando_eu;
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

  const auto saida = ps("ppid=,comm=", std::to_string(*pid));
  if (!saida) return;
  // ps prints the parent id, white space, then the command name.
  const auto c = colunas(*saida);
  if (!c) return;
  const auto [pai, comando] = *c;
  if (ultimo_componente(comando) != ultimo_componente(programa)) return;
  if (pai_e_medidor(pai)) return;
  ::kill(-*pid, SIGKILL);
  ::kill(*pid, SIGKILL);
}

}  // namespace zn::sonda
