// Test helper: sets the core language for one scope and puts the previous
// one back, so a failing check cannot leave the next test in English.
#pragma once

#include "zn/idioma.hpp"

namespace zn::teste {

class ComIdioma {
 public:
  explicit ComIdioma(Idioma idioma) : anterior_(atual()) { definir(idioma); }
  ~ComIdioma() { definir(anterior_); }
  ComIdioma(const ComIdioma&) = delete;
  ComIdioma& operator=(const ComIdioma&) = delete;

 private:
  Idioma anterior_;
};

}  // namespace zn::teste
