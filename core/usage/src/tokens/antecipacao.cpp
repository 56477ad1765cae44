#include "antecipacao.hpp"

#include <pthread.h>

#include <system_error>

namespace zn::tokens {
namespace {

constexpr std::size_t kMaxProntos = 16;
constexpr std::size_t kMaxPeso = std::size_t{48} << 20;

// Roughly the memory a result holds.
std::size_t peso(const Resultado<Lote>& r) {
  if (!r) return 0;
  std::size_t p = sizeof(Lote);
  for (const TokenLinha& t : r->linhas)
    p += sizeof t + t.chave.capacity() + t.modelo.capacity() + t.cwd.capacity();
  return p;
}

}  // namespace

LeituraAntecipada::LeituraAntecipada(std::size_t n, Produzir produzir, bool em_paralelo)
    : n_(n), produzir_(std::move(produzir)) {
  if (!em_paralelo || n == 0) return;
  try {
    produtor_ = std::thread([this] { trabalhar(); });
  } catch (const std::system_error&) {
    // No second thread: proximo() does the work itself.
  }
}

LeituraAntecipada::~LeituraAntecipada() {
  {
    std::lock_guard lk(mu_);
    parar_ = true;
  }
  cv_.notify_all();
  if (produtor_.joinable()) produtor_.join();
}

void LeituraAntecipada::trabalhar() {
#ifdef __linux__
  ::pthread_setname_np(::pthread_self(), "zn-tokens");  // shows in top and profilers
#endif
  for (std::size_t i = 0; i < n_; ++i) {
    {
      std::unique_lock lk(mu_);
      cv_.wait(lk, [&] {
        return parar_ || prontos_.empty() || (prontos_.size() < kMaxProntos && peso_ < kMaxPeso);
      });
      if (parar_) return;
    }
    Resultado<Lote> r = produzir_(i);
    const std::size_t p = peso(r);
    {
      std::lock_guard lk(mu_);
      peso_ += p;
      prontos_.push_back(Pronto{std::move(r), p});
    }
    cv_.notify_all();
  }
}

Resultado<Lote> LeituraAntecipada::proximo() {
  const std::size_t i = tomados_++;
  if (!produtor_.joinable()) return produzir_(i);
  std::unique_lock lk(mu_);
  cv_.wait(lk, [&] { return !prontos_.empty(); });
  Pronto pronto = std::move(prontos_.front());
  prontos_.pop_front();
  peso_ -= pronto.peso;
  lk.unlock();
  cv_.notify_all();
  return std::move(pronto.lote);
}

}  // namespace zn::tokens
