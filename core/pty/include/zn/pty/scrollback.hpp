// The last bytes a terminal session printed, bounded in size, and a copy of
// them that can be replayed into a fresh terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace zn {

// Not thread-safe: the owner serialises access.
class Scrollback {
 public:
  // Keeps at most `capacity` bytes.
  explicit Scrollback(std::size_t capacity);

  // Appends a raw output chunk, evicting the oldest bytes beyond the
  // capacity. Size marks (ESC "]7717;" ... BEL, whole within the chunk) are
  // remembered so that a replay can restore the size that scrolled out.
  void push(std::string_view chunk);

  // The retained bytes. Once anything was evicted, the copy starts after the
  // first line feed (when one stands before the last byte) and is preceded by
  // the newest size mark that scrolled out, if any.
  std::string snapshot() const;

  // Bytes evicted since creation: the stream offset of the first retained byte.
  std::uint64_t dropped() const noexcept { return dropped_; }

 private:
  struct Marca {
    std::uint64_t offset;
    std::string sequencia;
  };

  void anexar(std::string_view bytes);

  std::vector<char> anel_;  // ring buffer of `capacity` bytes
  std::size_t inicio_ = 0;  // index of the oldest byte in anel_
  std::size_t tamanho_ = 0;
  std::deque<Marca> marcas_;
  std::uint64_t dropped_ = 0;
};

}  // namespace zn
