/*
 * Checks novo_limite_suave case by case, then ajustar_limites on this process's own open-file
 * limit, restoring the original limit at the end.
 */
#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <limits>

#include <gtest/gtest.h>

#include "zn/plataforma.hpp"

namespace zn::plataforma {
namespace {

constexpr std::uint64_t kSemLimite = std::numeric_limits<std::uint64_t>::max();

TEST(Limites, NovoLimiteSuave) {
  struct Caso {
    std::uint64_t suave, rigido;
    std::optional<std::int32_t> sistema;
    std::optional<std::uint64_t> esperado;
  };
  // The target is the smaller of the system maximum (10240 when unreadable or negative) and the
  // hard limit, proposed only above the soft one: 256 soft, 4096 hard, 24576 system gives
  // min(24576, 4096) = 4096.
  const Caso casos[] = {
      {256, kSemLimite, 24576, 24576},
      {30000, kSemLimite, 24576, std::nullopt},  // already above: never lowered
      {24576, kSemLimite, 24576, std::nullopt},
      {256, 4096, 24576, 4096},                // never above the hard limit
      {256, kSemLimite, std::nullopt, 10240},  // system value unreadable
      {256, kSemLimite, -1, 10240},
      {256, 1000, std::nullopt, 1000},
      {4096, 4096, 1048576, std::nullopt},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(novo_limite_suave(c.suave, c.rigido, c.sistema), c.esperado)
        << c.suave << " " << c.rigido << " " << c.sistema.value_or(-99);
  }
}

TEST(Limites, AjustarLimitesRaisesTheSoftLimitOfThisProcess) {
  rlimit original{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &original), 0);
  rlimit baixo = original;
  baixo.rlim_cur = std::min<rlim_t>(256, original.rlim_max);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &baixo), 0);

  ajustar_limites();

  std::uint64_t sistema = 10240;
  // Without that file the stream fails before reading, and sistema keeps 10240.
  std::ifstream("/proc/sys/fs/nr_open") >> sistema;
  const std::uint64_t rigido = original.rlim_max == RLIM_INFINITY ? kSemLimite : original.rlim_max;
  rlimit depois{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &depois), 0);
  EXPECT_EQ(depois.rlim_max, original.rlim_max);
  // A soft limit already at or above the target stays, hence the max.
  EXPECT_EQ(static_cast<std::uint64_t>(depois.rlim_cur),
            std::max<std::uint64_t>(baixo.rlim_cur, std::min(sistema, rigido)));

  setrlimit(RLIMIT_NOFILE, &original);
}

}  // namespace
}  // namespace zn::plataforma
