// Reading log files ahead of the thread that stores them.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "arquivo.hpp"

namespace zn::tokens {

// Produces `produzir(0)`, `produzir(1)`, ... `produzir(n - 1)` on a thread of
// its own while the caller takes them, in the same order, with proximo(). The
// producer stays at most a few files and a few tens of megabytes of rows
// ahead. When `em_paralelo` is false, or no thread can be started, proximo()
// produces each item itself on the calling thread; the results are the same.
// `produzir` must not throw.
class LeituraAntecipada {
 public:
  using Produzir = std::function<Resultado<Lote>(std::size_t)>;

  LeituraAntecipada(std::size_t n, Produzir produzir, bool em_paralelo);
  // Stops the producer after the item it is working on and waits for it.
  ~LeituraAntecipada();
  LeituraAntecipada(const LeituraAntecipada&) = delete;
  LeituraAntecipada& operator=(const LeituraAntecipada&) = delete;

  // The next item; call it at most n times.
  Resultado<Lote> proximo();

 private:
  void trabalhar();

  const std::size_t n_;
  const Produzir produzir_;
  std::size_t tomados_ = 0;  // only the consumer touches this

  std::mutex mu_;
  std::condition_variable cv_;
  struct Pronto {
    Resultado<Lote> lote;
    std::size_t peso;
  };
  std::deque<Pronto> prontos_;  // guarded by mu_
  std::size_t peso_ = 0;        // guarded by mu_, the sum of the weights held
  bool parar_ = false;          // guarded by mu_
  std::thread produtor_;
};

}  // namespace zn::tokens
