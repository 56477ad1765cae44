// The Codex reading: the newest rate-limit line near the end of the newest
// session log.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "zn/descritor.hpp"
#include "zn/texto.hpp"
#include "zn/usage/codex.hpp"

namespace zn {
namespace {

namespace fs = std::filesystem;

// Only this much of the log's end is read; rate limits are written often, so
// the newest ones are always near the end.
constexpr std::int64_t kCauda = 262144;
// A log not touched for this long says nothing about the current windows.
constexpr std::int64_t kIdadeMaxima = 7 * 24 * 3600;

struct Cauda {
  std::string bytes;
  bool cortada = false;  // the read started inside the file
};

std::optional<Cauda> ler_cauda(const fs::path& arquivo) {
  // O_NONBLOCK so that a FIFO with the right name cannot hold the refresh;
  // anything but a regular file is refused below.
  const Descritor fd(::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd) return std::nullopt;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  const std::int64_t tamanho = st.st_size;
  const std::int64_t inicio = tamanho >= kCauda ? tamanho - kCauda : 0;
  if (::lseek(fd.get(), inicio, SEEK_SET) == -1) return std::nullopt;

  Cauda cauda;
  cauda.cortada = tamanho > kCauda;
  cauda.bytes.reserve(static_cast<std::size_t>(tamanho - inicio));
  char bloco[65536];
  while (true) {
    const ssize_t n = ::read(fd.get(), bloco, sizeof bloco);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    cauda.bytes.append(bloco, static_cast<std::size_t>(n));
  }
  return cauda;
}

LeituraCodex vazia(std::int64_t agora) {
  return {Leitura{Provedor::codex, {}, agora, EstadoLeitura::ok(), false}, std::nullopt};
}

}  // namespace

LeituraCodex ler_codex_com_plano(const fs::path& sessoes, std::int64_t agora) {
  std::optional<std::pair<fs::path, std::int64_t>> melhor;
  visitar(sessoes, melhor);
  if (!melhor) return vazia(agora);
  // A time in the future passes; the subtraction only runs when it cannot overflow.
  if (agora > melhor->second && agora - melhor->second >= kIdadeMaxima) return vazia(agora);

  const auto cauda = ler_cauda(melhor->first);
  if (!cauda) return vazia(agora);
  const std::string texto = utf8_lossy(cauda->bytes);

  // Pieces between line feeds, from the last one back. When the read began
  // inside the file, the first piece is the tail of a cut line and is skipped.
  constexpr std::string_view kMarca = "\"rate_limits\"";
  const std::string_view t(texto);
  std::size_t fim = t.size();
  while (true) {
    const std::size_t lf = fim == 0 ? std::string_view::npos : t.rfind('\n', fim - 1);
    const bool primeira = lf == std::string_view::npos;
    if (primeira && cauda->cortada) break;
    const std::size_t inicio = primeira ? 0 : lf + 1;
    const std::string_view linha = t.substr(inicio, fim - inicio);
    if (linha.find(kMarca) != std::string_view::npos) {
      if (auto lida = ler_linha_codex(linha, agora)) return std::move(*lida);
    }
    if (primeira) break;
    fim = lf;
  }
  return vazia(agora);
}

}  // namespace zn
