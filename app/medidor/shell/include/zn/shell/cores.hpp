// The palette: four colours whose components depend on the appearance they
// are drawn in (dark or light), chosen anew at every drawing.
#pragma once

#include "zn/formato.hpp"
#include "zn/usage/tipos.hpp"

namespace zn::shell {

enum class Aparencia { clara, escura };

// sRGB components from 0 to 1; alpha is always 1.
struct Rgb {
  double r = 0, g = 0, b = 0;

  constexpr bool operator==(const Rgb&) const = default;
};

class CorDinamica {
 public:
  constexpr CorDinamica(Rgb escura, Rgb clara) : escura_(escura), clara_(clara) {}

  // The components to draw with in `a`.
  constexpr Rgb em(Aparencia a) const { return a == Aparencia::escura ? escura_ : clara_; }

 private:
  Rgb escura_;
  Rgb clara_;
};

struct Cores {
  static constexpr CorDinamica verde{{0.419, 0.721, 0.551}, {0.168, 0.478, 0.323}};
  static constexpr CorDinamica ambar{{0.963, 0.703, 0.23}, {0.667, 0.415, 0.0}};
  static constexpr CorDinamica vermelho{{0.909, 0.376, 0.356}, {0.716, 0.194, 0.197}};
  static constexpr CorDinamica apagado{{0.457, 0.482, 0.515}, {0.457, 0.482, 0.515}};

  // The colour of the same name.
  static const CorDinamica& de(formato::CorFaixa c);
  // The band's colour, or apagado for an outdated reading or window.
  static const CorDinamica& daFaixa(Faixa f, bool desatualizada);
};

// Dark when the window background's lightness (the mean of its largest and
// smallest component) is below one half; light otherwise.
Aparencia aparenciaDoFundo(Rgb fundo);

}  // namespace zn::shell
