#include "linhas.hpp"

namespace zn::tokens {
namespace {

bool contem(std::string_view texto, std::string_view trecho) noexcept {
  // glibc's memmem skips ahead on pairs of bytes: far faster than a search
  // that stops at every occurrence of the first letter.
  return ::memmem(texto.data(), texto.size(), trecho.data(), trecho.size()) != nullptr;
}

bool escape_de_letra(std::string_view linha) noexcept {
  std::size_t de = 0;
  while (de < linha.size()) {
    const void* achado = ::memmem(linha.data() + de, linha.size() - de, "\\u00", 4);
    if (achado == nullptr) return false;
    const std::size_t i = static_cast<std::size_t>(static_cast<const char*>(achado) - linha.data());
    if (i + 4 < linha.size() && linha[i + 4] >= '5' && linha[i + 4] <= '7') return true;
    de = i + 4;
  }
  return false;
}

}  // namespace

bool pode_conter(std::string_view linha, std::initializer_list<std::string_view> nomes) noexcept {
  for (const std::string_view nome : nomes) {
    if (contem(linha, nome)) return true;
  }
  return escape_de_letra(linha);
}

}  // namespace zn::tokens
