#include "parametros.hpp"

#include <cstring>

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

// Follows the stream as libvterm's parser does, erring towards counting:
// ESC starts over, CAN and SUB cancel, and nothing else ends an escape but a
// final byte (controls, intermediates, DEL and bytes above 0x7f leave it
// open), nor a sequence but its final byte.
LimiteDeParametros::Acao LimiteDeParametros::passo(unsigned char c) {
  if (c == kEsc) {
    estado_ = Estado::esc;
    return Acao::manter;
  }
  if (c == kCan || c == kSub) {
    estado_ = Estado::texto;
    return Acao::manter;
  }
  switch (estado_) {
    case Estado::texto:
      return Acao::manter;
    case Estado::esc:
      if (c >= 0x30 && c <= 0x7e) {
        estado_ = c == '[' ? Estado::csi : Estado::texto;
        separadores_ = 0;
      }
      return Acao::manter;
    case Estado::csi:
      if (final_de_sequencia(c)) {
        estado_ = Estado::texto;
      } else if ((c == ';' || c == ':') && ++separadores_ > kMaxSeparadores) {
        estado_ = Estado::descartando;
        return Acao::cancelar;
      }
      return Acao::manter;
    case Estado::descartando:
      if (c < 0x20) return Acao::manter;  // controls still run
      if (final_de_sequencia(c)) estado_ = Estado::texto;
      return Acao::descartar;
  }
  return Acao::manter;
}

std::string_view LimiteDeParametros::filtrar(std::string_view bytes) {
  bool editado = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (estado_ == Estado::texto && !editado) {
      // Plain text up to the next ESC needs no look.
      const void* esc = std::memchr(bytes.data() + i, kEsc, bytes.size() - i);
      if (!esc) break;
      i = static_cast<std::size_t>(static_cast<const char*>(esc) - bytes.data());
    }
    const Acao acao = passo(static_cast<unsigned char>(bytes[i]));
    if (acao == Acao::manter) {
      if (editado) saida_ += bytes[i];
      continue;
    }
    if (!editado) {
      saida_.assign(bytes.substr(0, i));
      editado = true;
    }
    if (acao == Acao::cancelar) saida_ += static_cast<char>(kCan);
  }
  return editado ? std::string_view(saida_) : bytes;
}

}  // namespace zn::tela
