// Follows the byte stream on its way into libvterm 0.1.4 and points out the
// sequences that would break it:
//  - a control sequence (CSI) with more than 16 parameters: libvterm writes
//    past its parameter array on the 17th and the process crashes;
//  - REP (CSI Ps b) when no glyph of width 1 or more precedes it: libvterm
//    repeats a glyph of width 0 by never moving the cursor, forever;
//  - DECALN (ESC # 8), whose glyphs are not text that REP may repeat;
//  - inside a DCS or OSC string, controls between an ESC and the "\" that
//    ends the string: libvterm then reads past the end of the write.
// It also notes whether a character set other than ASCII was ever designated,
// which changes how libvterm must be given text (see Tela).
#pragma once

#include <cstdint>

namespace zn::tela {

class GuardaDeSequencias {
 public:
  enum class Acao : std::uint8_t {
    passar,     // hand the byte to libvterm
    cancelar,   // hand CAN instead: the sequence has too many parameters
    descartar,  // drop it: the rest of a cancelled sequence, or a control after ESC in a string
    repetir,    // the final byte of a possible REP: hand it over only after a glyph
    alinhar,    // the final byte of DECALN
  };

  // What to do with the next byte of the stream.
  Acao passo(unsigned char c);

  // Outside any escape or sequence: text up to the next ESC can pass unread.
  bool em_texto() const noexcept { return estado_ == Estado::texto; }

  // Some escape has designated a character set other than ASCII (DEC line
  // drawing, say) since the start; it stays true.
  bool conjunto_designado() const noexcept { return conjunto_designado_; }

 private:
  enum class Estado : std::uint8_t { texto, esc, csi, descartando, cadeia, cadeia_esc };

  Estado estado_ = Estado::texto;
  unsigned separadores_ = 0;
  unsigned char intermediario_ = 0;  // of an escape: the first one, 0xff for several
  bool conjunto_designado_ = false;
};

}  // namespace zn::tela
