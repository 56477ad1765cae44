// Keeps control sequences with too many parameters away from libvterm.
// libvterm 0.1.4 holds 16 parameters per sequence (CSI) and writes past its
// array on the 17th, which crashes the process: such a sequence is cancelled
// with CAN where its 17th parameter would begin, and the rest of it dropped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zn::tela {

class LimiteDeParametros {
 public:
  // The next part of the stream with those sequences cut; a sequence may span
  // calls. The view stays valid until the next call.
  std::string_view filtrar(std::string_view bytes);

 private:
  enum class Estado : std::uint8_t { texto, esc, csi, descartando };
  enum class Acao : std::uint8_t { manter, cancelar, descartar };

  Acao passo(unsigned char c);

  Estado estado_ = Estado::texto;
  unsigned separadores_ = 0;
  std::string saida_;
};

}  // namespace zn::tela
