#include "antecipacao.hpp"

#include <pthread.h>

#include <system_error>

namespace zn::tokens {
namespace {

// What the queue may hold before the reader waits: a few parts of rows.
constexpr std::size_t kMaxPartes = 64;
constexpr std::size_t kMaxPeso = std::size_t{6} << 20;

// Roughly the memory the rows hold.
std::size_t peso(const std::vector<TokenLinha>& linhas) {
  std::size_t p = linhas.capacity() * sizeof(TokenLinha);
  for (const TokenLinha& t : linhas)
    p += t.chave.capacity() + t.modelo.capacity() + t.cwd.capacity();
  return p;
}

}  // namespace

LeituraAntecipada::LeituraAntecipada(std::size_t n, Ler ler, bool em_paralelo) : n_(n), ler_(std::move(ler)) {
  if (!em_paralelo || n == 0) return;
  try {
    leitor_ = std::thread([this] { trabalhar(); });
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
  if (leitor_.joinable()) leitor_.join();
}

bool LeituraAntecipada::por(std::vector<TokenLinha>&& linhas, std::optional<Resultado<Cursor>> fim) {
  const std::size_t p = peso(linhas);
  {
    std::unique_lock lk(mu_);
    cv_.wait(
        lk, [&] { return parar_ || prontas_.empty() || (prontas_.size() < kMaxPartes && peso_ < kMaxPeso); });
    if (parar_) return false;
    peso_ += p;
    prontas_.push_back(Parte{std::move(linhas), std::move(fim), p});
  }
  cv_.notify_all();
  return true;
}

void LeituraAntecipada::trabalhar() {
#ifdef __linux__
  ::pthread_setname_np(::pthread_self(), "zn-tokens");  // shows in top and profilers
#endif
  for (std::size_t i = 0; i < n_; ++i) {
    bool seguir = true;
    Resultado<Cursor> fim = ler_(i, [&](std::vector<TokenLinha>&& linhas) {
      // Once told to stop, the rest of the file is read for nothing: the
      // caller has gone.
      if (seguir) seguir = por(std::move(linhas), std::nullopt);
    });
    if (!seguir || !por({}, std::move(fim))) return;
  }
}

Resultado<Cursor> LeituraAntecipada::proximo(const Entregar& receber) {
  const std::size_t i = tomados_++;
  if (!leitor_.joinable()) return ler_(i, receber);
  for (;;) {
    std::unique_lock lk(mu_);
    cv_.wait(lk, [&] { return !prontas_.empty(); });
    Parte parte = std::move(prontas_.front());
    prontas_.pop_front();
    peso_ -= parte.peso;
    lk.unlock();
    cv_.notify_all();
    if (parte.fim) return std::move(*parte.fim);
    receber(std::move(parte.linhas));
  }
}

}  // namespace zn::tokens
