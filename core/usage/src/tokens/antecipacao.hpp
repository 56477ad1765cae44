// Reading log files ahead of the thread that stores them.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "arquivo.hpp"

namespace zn::tokens {

// Runs `ler(0, ...)`, `ler(1, ...)`, ... `ler(n - 1, ...)` on a thread of its
// own while the caller takes their results, in the same order, with
// proximo(): each file's parts of rows as `ler` hands them over, then the
// cursor it returned. The reader stays at most a few parts of rows (about
// kMaxPeso bytes) ahead of the caller, however large the files. When
// `em_paralelo` is false, or no thread can be started, proximo() reads each
// file itself on the calling thread; the results are the same. `ler` must not
// throw.
class LeituraAntecipada {
 public:
  using Ler = std::function<Resultado<Cursor>(std::size_t, const Entregar&)>;

  LeituraAntecipada(std::size_t n, Ler ler, bool em_paralelo);
  // Stops the reader at its next part and waits for it.
  ~LeituraAntecipada();
  LeituraAntecipada(const LeituraAntecipada&) = delete;
  LeituraAntecipada& operator=(const LeituraAntecipada&) = delete;

  // Hands the next file's parts to `receber` and returns its cursor; call it
  // at most n times.
  Resultado<Cursor> proximo(const Entregar& receber);

 private:
  void trabalhar();
  // Queues one part; false when the reader must stop.
  bool por(std::vector<TokenLinha>&& linhas, std::optional<Resultado<Cursor>> fim);

  const std::size_t n_;
  const Ler ler_;
  std::size_t tomados_ = 0;  // only the consumer touches this

  // A part of rows, or the end of a file with its cursor.
  struct Parte {
    std::vector<TokenLinha> linhas;
    std::optional<Resultado<Cursor>> fim;
    std::size_t peso = 0;
  };
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Parte> prontas_;  // guarded by mu_
  std::size_t peso_ = 0;       // guarded by mu_, the sum of the weights held
  bool parar_ = false;         // guarded by mu_
  std::thread leitor_;
};

}  // namespace zn::tokens
