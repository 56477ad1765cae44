#include "cadeias.hpp"

namespace zn::tela {
namespace {

constexpr char kEsc = '\x1b';

bool abre_cadeia(char c) {
  return c == '_' || c == '^' || c == 'X';
}

}  // namespace

std::string_view FiltroDeCadeias::filtrar(std::string_view bytes) {
  // Most output has no such string: hand it over untouched.
  if (!dentro_ && !esc_antes_) {
    bool limpo = true;
    for (std::size_t i = bytes.find(kEsc); i != std::string_view::npos; i = bytes.find(kEsc, i + 1)) {
      if (i + 1 == bytes.size() || abre_cadeia(bytes[i + 1])) {
        limpo = false;
        break;
      }
    }
    if (limpo) return bytes;
  }

  saida_.clear();
  std::size_t i = 0;
  if (esc_antes_) {
    esc_antes_ = false;
    if (bytes.empty()) {
      esc_antes_ = true;
      return saida_;
    }
    // Inside a string, ESC \ ends it; any other ESC ends it too and starts
    // a new sequence, which may open the next string.
    if (dentro_ && bytes[0] == '\\') {
      dentro_ = false;
      i = 1;
    } else if (abre_cadeia(bytes[0])) {
      dentro_ = true;
      i = 1;
    } else {
      dentro_ = false;
      saida_ += kEsc;
    }
  }
  while (i < bytes.size()) {
    if (dentro_) {
      // CAN and SUB cancel the string, as in xterm.
      const std::size_t fim = bytes.find_first_of("\x1b\x18\x1a", i);
      if (fim == std::string_view::npos) return saida_;
      if (bytes[fim] != kEsc) {
        dentro_ = false;
        i = fim + 1;
      } else if (fim + 1 == bytes.size()) {
        esc_antes_ = true;
        return saida_;
      } else {
        dentro_ = false;
        i = bytes[fim + 1] == '\\' ? fim + 2 : fim;
      }
      continue;
    }
    const std::size_t esc = bytes.find(kEsc, i);
    if (esc == std::string_view::npos) {
      saida_.append(bytes.substr(i));
      break;
    }
    saida_.append(bytes.substr(i, esc - i));
    if (esc + 1 == bytes.size()) {
      esc_antes_ = true;
      break;
    }
    if (abre_cadeia(bytes[esc + 1])) {
      dentro_ = true;
      i = esc + 2;
    } else {
      saida_ += kEsc;
      i = esc + 1;
    }
  }
  return saida_;
}

}  // namespace zn::tela
