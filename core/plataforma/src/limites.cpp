// Raising the soft open-file limit: every probe holds a pseudo-terminal, a
// child process and several pipes, and the database and log readers open
// files on top, which the default soft limit of 256 or 1024 does not cover.
#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <limits>

#include "zn/plataforma.hpp"

#if defined(__APPLE__)
#include <sys/sysctl.h>
#endif

namespace zn::plataforma {
namespace {

// Used when the system maximum cannot be read.
constexpr std::uint64_t kMaximoPadrao = 10240;

// The per-process maximum of open files as a 32-bit integer, none when it
// cannot be read.
std::optional<std::int32_t> maximo_do_sistema() {
#if defined(__APPLE__)
  std::int32_t valor = 0;
  std::size_t tamanho = sizeof valor;
  if (sysctlbyname("kern.maxfilesperproc", &valor, &tamanho, nullptr, 0) != 0) return std::nullopt;
  return valor;
#else
  std::ifstream arquivo("/proc/sys/fs/nr_open");
  if (!arquivo) return std::nullopt;
  const std::string texto((std::istreambuf_iterator<char>(arquivo)), std::istreambuf_iterator<char>());
  std::size_t fim = texto.size();
  while (fim > 0 && (texto[fim - 1] == '\n' || texto[fim - 1] == ' '))
    --fim;
  std::int32_t valor = 0;
  const auto [resto, erro] = std::from_chars(texto.data(), texto.data() + fim, valor);
  if (erro != std::errc() || resto != texto.data() + fim) return std::nullopt;
  return valor;
#endif
}

}  // namespace

std::optional<std::uint64_t> novo_limite_suave(std::uint64_t suave, std::uint64_t rigido,
                                               std::optional<std::int32_t> sistema) {
  // A negative maximum means nothing sensible; it counts as unreadable.
  const std::uint64_t maximo =
      sistema && *sistema >= 0 ? static_cast<std::uint64_t>(*sistema) : kMaximoPadrao;
  const std::uint64_t alvo = std::min(maximo, rigido);
  if (suave < alvo) return alvo;
  return std::nullopt;
}

void ajustar_limites() {
  rlimit atual{};
  if (getrlimit(RLIMIT_NOFILE, &atual) != 0) return;
  // RLIM_INFINITY is the largest rlim_t, which maps onto UINT64_MAX.
  const auto u64 = [](rlim_t v) {
    return v == RLIM_INFINITY ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(v);
  };
  const auto alvo = novo_limite_suave(u64(atual.rlim_cur), u64(atual.rlim_max), maximo_do_sistema());
  if (!alvo) return;
  rlimit novo = atual;
  novo.rlim_cur = static_cast<rlim_t>(*alvo);
  setrlimit(RLIMIT_NOFILE, &novo);  // a refusal leaves the old limit, which still works
}

}  // namespace zn::plataforma
