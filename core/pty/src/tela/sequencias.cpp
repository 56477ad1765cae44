#include "sequencias.hpp"

namespace zn::tela {
namespace {

constexpr unsigned char kEsc = 0x1b;
constexpr unsigned char kCan = 0x18;
constexpr unsigned char kSub = 0x1a;
// libvterm's CSI_ARGS_MAX: 15 separators make 16 parameters.
constexpr unsigned kMaxSeparadores = 15;

bool final_de_sequencia(unsigned char c) {
  return c >= 0x40 && c <= 0x7e;
}

}  // namespace

// Follows the stream as libvterm's parser does, erring towards suspicion:
// ESC starts over, CAN and SUB cancel, and nothing ends an escape but a
// final byte (controls, intermediates, DEL and bytes above 0x7f leave it
// open), nor a sequence but its final byte. Any sequence ending in "b" counts
// as REP, whatever its leader or intermediates.
GuardaDeSequencias::Acao GuardaDeSequencias::passo(unsigned char c) {
  if (c == kCan || c == kSub) {
    estado_ = Estado::texto;
    return Acao::passar;
  }
  if (c == kEsc) {
    const bool em_cadeia = estado_ == Estado::cadeia || estado_ == Estado::cadeia_esc;
    estado_ = em_cadeia ? Estado::cadeia_esc : Estado::esc;
    intermediario_ = 0;
    return Acao::passar;
  }
  switch (estado_) {
    case Estado::texto:
      return Acao::passar;
    case Estado::esc:
      if (c >= 0x20 && c <= 0x2f) {
        intermediario_ = intermediario_ == 0 ? c : 0xff;
      } else if (c >= 0x30 && c <= 0x7e) {
        const bool alinhamento = c == '8' && intermediario_ == '#';
        // ESC ( F to ESC / F designate a set; several intermediates may too.
        const bool designacao = intermediario_ == 0xff || (intermediario_ >= 0x28 && intermediario_ <= 0x2f);
        if (designacao && c != 'B') conjunto_designado_ = true;
        estado_ = c == '[' ? Estado::csi : c == 'P' || c == ']' ? Estado::cadeia : Estado::texto;
        separadores_ = 0;
        if (alinhamento) return Acao::alinhar;
      }
      return Acao::passar;
    case Estado::cadeia:
      if (c == 0x07) estado_ = Estado::texto;  // BEL ends it as ST does
      return Acao::passar;
    case Estado::cadeia_esc:
      if (c == '\\') {
        estado_ = Estado::texto;
        return Acao::passar;
      }
      if (c < 0x20 || c == 0x7f) return Acao::descartar;
      // Any other byte leaves the string: it follows a plain ESC.
      estado_ = Estado::esc;
      return passo(c);
    case Estado::csi:
      if (final_de_sequencia(c)) {
        estado_ = Estado::texto;
        return c == 'b' ? Acao::repetir : Acao::passar;
      }
      if ((c == ';' || c == ':') && ++separadores_ > kMaxSeparadores) {
        estado_ = Estado::descartando;
        return Acao::cancelar;
      }
      return Acao::passar;
    case Estado::descartando:
      if (c < 0x20) return Acao::passar;  // controls still run
      if (final_de_sequencia(c)) estado_ = Estado::texto;
      return Acao::descartar;
  }
  return Acao::passar;
}

}  // namespace zn::tela
