// Reading a log file as runs of whole lines.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zn/resultado.hpp"

namespace zn::tokens {

// A file opened for reading, closed on destruction.
class Descritor {
 public:
  static Resultado<Descritor> abrir(const std::string& caminho);

  Descritor(Descritor&& outro) noexcept : fd_(std::exchange(outro.fd_, -1)) {}
  Descritor& operator=(Descritor&&) = delete;
  Descritor(const Descritor&) = delete;
  Descritor& operator=(const Descritor&) = delete;
  ~Descritor();

  Resultado<Nada> posicionar(std::int64_t offset) const;
  int fd() const noexcept { return fd_; }

 private:
  explicit Descritor(int fd) noexcept : fd_(fd) {}
  int fd_;
};

// Size of the runs handed over: every run but the last holds at least this
// many bytes, so a large log is never held whole in memory. Small enough that
// a run is parsed while the bytes just read are still in the processor's
// cache, which reading megabytes ahead would have pushed out.
inline constexpr std::size_t kTrecho = std::size_t{256} << 10;

// The read buffer of one thread, kept between files.
struct BufferLinhas {
  std::vector<char> dados;
};

// Reads from the file's current position to its end, or at most `limite`
// bytes, and hands `trecho` the bytes read in runs of whole lines, each
// ending in "\n". Bytes after the last "\n" (an incomplete last line) are
// neither handed over nor counted. Returns the number of bytes handed over,
// or the operating system's error.
Resultado<std::uint64_t> ler_linhas(const Descritor& arquivo, std::optional<std::uint64_t> limite,
                                    BufferLinhas& buffer,
                                    const std::function<void(std::string_view)>& trecho);

}  // namespace zn::tokens
