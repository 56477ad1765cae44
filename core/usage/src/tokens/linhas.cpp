#include "linhas.hpp"

#include <algorithm>
#include <cstdint>

namespace zn::tokens {
namespace {

// How rare a byte is in log text, lower is rarer.
int frequencia(char c) noexcept {
  constexpr std::string_view kOrdem = "_qzxjkvbpygfwmucldrhsnioate";
  const auto i = kOrdem.find(c);
  return i == std::string_view::npos ? 0 : static_cast<int>(i);
}

// 16 bytes at a time with the compiler's portable vectors: SSE2 and NEON,
// which every target of ours has.
using Bloco = unsigned char __attribute__((vector_size(16)));
using Mascara = signed char __attribute__((vector_size(16)));
constexpr std::size_t kBloco = sizeof(Bloco);
constexpr std::size_t kRodada = 4 * kBloco;

Bloco carregar(const unsigned char* p) noexcept {
  Bloco b;
  std::memcpy(&b, p, sizeof b);
  return b;
}

Bloco espalhar(char c) noexcept {
  return Bloco{} + static_cast<unsigned char>(c);
}

bool algum(Mascara m) noexcept {
  std::uint64_t q[2];
  static_assert(sizeof q == sizeof m);
  std::memcpy(q, &m, sizeof q);
  return (q[0] | q[1]) != 0;
}

// Calls f(k) for every byte k of `m` that is set, until f returns true.
template <class F>
bool cada_marcado(Mascara m, F f) {
  std::uint64_t q[2];
  std::memcpy(q, &m, sizeof q);
  for (std::size_t h = 0; h < 2; ++h) {
    while (q[h] != 0) {
      const int bit = __builtin_ctzll(q[h]);
      if (f(h * 8 + static_cast<std::size_t>(bit / 8))) return true;
      q[h] &= ~(std::uint64_t{0xFF} << (bit & ~7));
    }
  }
  return false;
}

// "\u" at q with a 5, 6 or 7 three bytes later: the escapes that may stand
// for a-z or "_" (the "00" between is checked afterwards).
Mascara escapes(const unsigned char* q) noexcept {
  const Bloco digito = carregar(q + 4) - espalhar('5');
  return (carregar(q) == espalhar('\\')) & (carregar(q + 1) == espalhar('u')) & (digito <= espalhar(2));
}

bool escape_em(const unsigned char* p, std::size_t n, std::size_t j) noexcept {
  return j + 5 <= n && p[j] == '\\' && p[j + 1] == 'u' && p[j + 2] == '0' && p[j + 3] == '0' &&
         p[j + 4] >= '5' && p[j + 4] <= '7';
}

}  // namespace

template <std::size_t N>
Filtro<N>::Filtro(const std::array<std::string_view, N>& nomes) {
  for (std::size_t k = 0; k < N; ++k) {
    const std::string_view t = nomes[k];
    std::array<std::size_t, 32> pos{};
    const std::size_t n = std::min(t.size(), pos.size());
    for (std::size_t i = 0; i < n; ++i)
      pos[i] = i;
    std::stable_sort(pos.begin(), pos.begin() + static_cast<std::ptrdiff_t>(n),
                     [&](std::size_t x, std::size_t y) { return frequencia(t[x]) < frequencia(t[y]); });
    agulhas_[k] = Agulha{t, pos[0], n > 1 ? pos[1] : pos[0]};
    maior_ = std::max(maior_, t.size());
  }
}

template <std::size_t N>
bool Filtro<N>::pode_conter(std::string_view linha) const noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(linha.data());
  const std::size_t n = linha.size();
  const auto nome_em = [&](const Agulha& g, std::size_t j) {
    return j + g.texto.size() <= n && std::memcmp(p + j, g.texto.data(), g.texto.size()) == 0;
  };
  std::array<Bloco, N> ba, bb;
  for (std::size_t k = 0; k < N; ++k) {
    ba[k] = espalhar(agulhas_[k].texto[agulhas_[k].a]);
    bb[k] = espalhar(agulhas_[k].texto[agulhas_[k].b]);
  }
  const auto nomes = [&](std::size_t k, const unsigned char* q) {
    return (carregar(q + agulhas_[k].a) == ba[k]) & (carregar(q + agulhas_[k].b) == bb[k]);
  };

  // Runs of 64 starting positions whose bytes all lie inside the line, with
  // one branch per run; a run with a candidate is then looked at closely.
  const std::size_t folga = std::max<std::size_t>(maior_, 5);
  std::size_t i = 0;
  for (; i + kRodada + folga <= n; i += kRodada) {
    Mascara alguma{};
    for (std::size_t d = 0; d < kRodada; d += kBloco) {
      alguma |= escapes(p + i + d);
      for (std::size_t k = 0; k < N; ++k)
        alguma |= nomes(k, p + i + d);
    }
    if (!algum(alguma)) continue;
    for (std::size_t d = 0; d < kRodada; d += kBloco) {
      const std::size_t base = i + d;
      if (cada_marcado(escapes(p + base), [&](std::size_t j) { return escape_em(p, n, base + j); }))
        return true;
      for (std::size_t k = 0; k < N; ++k) {
        if (cada_marcado(nomes(k, p + base), [&](std::size_t j) { return nome_em(agulhas_[k], base + j); })) {
          return true;
        }
      }
    }
  }
  for (; i < n; ++i) {
    if (escape_em(p, n, i)) return true;
    for (const Agulha& g : agulhas_) {
      if (nome_em(g, i)) return true;
    }
  }
  return false;
}

template class Filtro<1>;
template class Filtro<3>;

}  // namespace zn::tokens
