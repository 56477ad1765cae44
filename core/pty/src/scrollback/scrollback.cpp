/*
 * Keeps the newest bytes of a terminal stream in a fixed-size ring, counting in dropped_ how many
 * older bytes were overwritten. push records each complete mark sequence with its absolute stream
 * offset and keeps at most one mark that has already scrolled out. snapshot copies the ring in
 * order; once bytes were lost, it starts at a line boundary and replays the newest lost mark
 * first.
 */
#include "zn/pty/scrollback.hpp"

#include <algorithm>
#include <cstring>

namespace zn {
namespace {

constexpr std::string_view kPrefixoMarca = "\x1b]7717;";
constexpr char kBel = '\x07';

}  // namespace

Scrollback::Scrollback(std::size_t capacity) : anel_(capacity) {}

void Scrollback::push(std::string_view chunk) {
  // The absolute stream offset of this chunk's first byte, so mark offsets stay comparable with
  // dropped_.
  const std::uint64_t base = dropped_ + tamanho_;
  std::size_t pos = 0;
  while (chunk.size() - pos >= kPrefixoMarca.size()) {
    const std::size_t inicio = chunk.find(kPrefixoMarca, pos);
    if (inicio == std::string_view::npos) break;
    const std::size_t bel = chunk.find(kBel, inicio + kPrefixoMarca.size());
    // A mark cut off by the end of the chunk is not recognised.
    if (bel == std::string_view::npos) break;
    marcas_.push_back({base + inicio, std::string(chunk.substr(inicio, bel + 1 - inicio))});
    pos = bel + 1;
  }
  anexar(chunk);
  // Keep only the newest mark among those that scrolled out.
  while (marcas_.size() >= 2 && marcas_[1].offset < dropped_)
    marcas_.pop_front();
}

void Scrollback::anexar(std::string_view bytes) {
  const std::size_t capacidade = anel_.size();
  // This branch also covers a zero capacity, keeping the modulo below away from zero. Example:
  // capacity 4, 3 bytes held, 6 pushed: dropped_ grows by 3 + 2 and the ring holds the last 4
  // bytes.
  if (bytes.size() >= capacidade) {
    dropped_ += tamanho_ + (bytes.size() - capacidade);
    if (capacidade > 0) std::memcpy(anel_.data(), bytes.data() + bytes.size() - capacidade, capacidade);
    inicio_ = 0;
    tamanho_ = capacidade;
    return;
  }
  std::size_t fim = (inicio_ + tamanho_) % capacidade;
  const std::size_t primeiro = std::min(bytes.size(), capacidade - fim);
  std::memcpy(anel_.data() + fim, bytes.data(), primeiro);
  // Copies the wrapped part, which is empty when the bytes fit before the end of the buffer.
  std::memcpy(anel_.data(), bytes.data() + primeiro, bytes.size() - primeiro);
  tamanho_ += bytes.size();
  // Example: capacity 8, inicio_ 2, tamanho_ 7, push 3: tamanho_ becomes 10, the excess is 2,
  // inicio_ becomes 4 and dropped_ grows by 2.
  if (tamanho_ > capacidade) {
    const std::size_t excesso = tamanho_ - capacidade;
    inicio_ = (inicio_ + excesso) % capacidade;
    tamanho_ = capacidade;
    dropped_ += excesso;
  }
}

std::string Scrollback::snapshot() const {
  std::string copia;
  copia.reserve(tamanho_);
  const std::size_t primeiro = std::min(tamanho_, anel_.size() - inicio_);
  copia.append(anel_.data() + inicio_, primeiro);
  copia.append(anel_.data(), tamanho_ - primeiro);
  if (dropped_ == 0) return copia;

  // The copy may begin in the middle of a line; replay from the next one.
  const std::size_t lf = copia.find('\n');
  // With no newline, or with the newline as the last byte, nothing is cut.
  if (lf != std::string::npos && lf + 1 < copia.size()) copia.erase(0, lf + 1);
  // Only the front mark can lie before dropped_, since push keeps just one scrolled-out mark.
  if (!marcas_.empty() && marcas_.front().offset < dropped_) copia.insert(0, marcas_.front().sequencia);
  return copia;
}

}  // namespace zn
