// Removes APC, PM and SOS strings (ESC _, ESC ^, ESC X ... ESC \) from a
// byte stream: libvterm 0.1.4 does not know them and would print their
// contents as text.
#pragma once

#include <string>
#include <string_view>

namespace zn::tela {

class FiltroDeCadeias {
 public:
  // The next part of the stream without those strings. A string may span
  // calls; a lone ESC at the end is held back until the next byte shows what
  // it starts. The view stays valid until the next call.
  std::string_view filtrar(std::string_view bytes);

 private:
  bool dentro_ = false;     // inside a string being removed
  bool esc_antes_ = false;  // the previous call ended with ESC
  std::string saida_;
};

}  // namespace zn::tela
