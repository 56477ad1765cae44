#include "linhas.hpp"

#include <algorithm>
#include <cstdint>

namespace zn::tokens {
namespace {

// How rare a byte is in log text, lower is rarer.
int frequencia(char c) noexcept {
  constexpr std::string_view kOrdem = "\\_qzxjkvbpygfwmucldrhsnioate0";
  const auto i = kOrdem.find(c);
  return i == std::string_view::npos ? 0 : static_cast<int>(i);
}

// 16 bytes at a time with the compiler's portable vectors: SSE2 and NEON,
// which every target of ours has.
using Bloco = unsigned char __attribute__((vector_size(16)));
using Mascara = signed char __attribute__((vector_size(16)));
constexpr std::size_t kBloco = sizeof(Bloco);

Bloco carregar(const unsigned char* p) noexcept {
  Bloco b;
  std::memcpy(&b, p, sizeof b);
  return b;
}

bool algum(Mascara m) noexcept {
  std::uint64_t q[2];
  static_assert(sizeof q == sizeof m);
  std::memcpy(q, &m, sizeof q);
  return (q[0] | q[1]) != 0;
}

// The needle `texto` at position i of p[0, n), and for the escape the digit
// after it.
bool confere(const unsigned char* p, std::size_t n, std::size_t i, std::string_view texto,
             bool escape) noexcept {
  if (i + texto.size() > n || std::memcmp(p + i, texto.data(), texto.size()) != 0) return false;
  if (!escape) return true;
  const std::size_t prox = i + texto.size();
  return prox < n && p[prox] >= '5' && p[prox] <= '7';
}

}  // namespace

template <std::size_t N>
Filtro<N>::Filtro(const std::array<std::string_view, N>& nomes) {
  const auto agulha = [](std::string_view t, bool escape) {
    std::array<std::size_t, 16> pos{};
    const std::size_t n = std::min(t.size(), pos.size());
    for (std::size_t i = 0; i < n; ++i)
      pos[i] = i;
    std::stable_sort(pos.begin(), pos.begin() + static_cast<std::ptrdiff_t>(n),
                     [&](std::size_t x, std::size_t y) { return frequencia(t[x]) < frequencia(t[y]); });
    return Agulha{t, pos[0], n > 1 ? pos[1] : pos[0], escape};
  };
  for (std::size_t k = 0; k < N; ++k)
    agulhas_[k] = agulha(nomes[k], false);
  agulhas_[N] = agulha("\\u00", true);
  for (const Agulha& g : agulhas_)
    maior_ = std::max(maior_, g.texto.size());
}

template <std::size_t N>
bool Filtro<N>::pode_conter(std::string_view linha) const noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(linha.data());
  const std::size_t n = linha.size();
  constexpr std::size_t M = N + 1;
  // The needles' bytes are spread once, outside the loop.
  std::array<Bloco, M> ba, bb;
  for (std::size_t k = 0; k < M; ++k) {
    ba[k] = Bloco{} + static_cast<unsigned char>(agulhas_[k].texto[agulhas_[k].a]);
    bb[k] = Bloco{} + static_cast<unsigned char>(agulhas_[k].texto[agulhas_[k].b]);
  }
  std::size_t i = 0;
  // Blocks of starting positions whose bytes all lie inside the line.
  for (; i + kBloco + maior_ <= n; i += kBloco) {
    Mascara alguma{};
    for (std::size_t k = 0; k < M; ++k)
      alguma |= (carregar(p + i + agulhas_[k].a) == ba[k]) & (carregar(p + i + agulhas_[k].b) == bb[k]);
    if (!algum(alguma)) continue;
    for (const Agulha& g : agulhas_) {
      for (std::size_t j = i; j < i + kBloco; ++j) {
        if (p[j + g.a] == static_cast<unsigned char>(g.texto[g.a]) && confere(p, n, j, g.texto, g.escape)) {
          return true;
        }
      }
    }
  }
  for (; i < n; ++i) {
    for (const Agulha& g : agulhas_) {
      if (i + g.a < n && p[i + g.a] == static_cast<unsigned char>(g.texto[g.a]) &&
          confere(p, n, i, g.texto, g.escape)) {
        return true;
      }
    }
  }
  return false;
}

template class Filtro<1>;
template class Filtro<3>;

}  // namespace zn::tokens
