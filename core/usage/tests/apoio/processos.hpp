// Test helpers for tests that start real processes: waiting, with a bound,
// for a condition, and telling whether a process still runs.
#pragma once

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "ambiente.hpp"

namespace zn::teste {

// Polls `pronto` every 20 ms for at most `limite`.
template <class F>
bool esperar(F pronto, std::chrono::milliseconds limite) {
  const auto fim = std::chrono::steady_clock::now() + limite;
  while (!pronto()) {
    if (std::chrono::steady_clock::now() > fim) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// A process that no longer runs: gone, or a zombie nobody has reaped yet.
inline bool terminado(pid_t pid) {
  if (::kill(pid, 0) != 0) return errno == ESRCH;
  const std::string stat = ler_arquivo("/proc/" + std::to_string(pid) + "/stat");
  const auto fecha = stat.rfind(')');
  return fecha != std::string::npos && fecha + 2 < stat.size() && stat[fecha + 2] == 'Z';
}

}  // namespace zn::teste
