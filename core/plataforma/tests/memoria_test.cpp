#include <gtest/gtest.h>

#include <cstdlib>

#include "zn/plataforma.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define ZN_MALLOC_PROPRIO 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZN_MALLOC_PROPRIO 0
#endif
#endif
#ifndef ZN_MALLOC_PROPRIO
#define ZN_MALLOC_PROPRIO 1
#endif

namespace zn::plataforma {
namespace {

// A large block freed and another one made, as a probe's screen is when its
// tool restarts: the second must still be mapped on its own, so that freeing
// it hands the memory back instead of leaving a hole in the heap.
TEST(Memoria, LargeBlocksStayMappedAfterTheFirstIsFreed) {
#if !defined(__GLIBC__) || !ZN_MALLOC_PROPRIO
  GTEST_SKIP() << "needs glibc's own allocator";
#else
  fixar_limiar_de_mapeamento();
  constexpr std::size_t kGrande = 1 << 20;
  static_assert(kGrande >= kLimiarDeMapeamento);

  void* primeiro = std::malloc(kGrande);
  ASSERT_NE(primeiro, nullptr);
  static_cast<volatile char*>(primeiro)[0] = 1;
  std::free(primeiro);

  const auto mapeados = mallinfo2().hblks;
  void* segundo = std::malloc(kGrande);
  ASSERT_NE(segundo, nullptr);
  static_cast<volatile char*>(segundo)[0] = 1;
  EXPECT_EQ(mallinfo2().hblks, mapeados + 1);
  std::free(segundo);
  EXPECT_EQ(mallinfo2().hblks, mapeados);
#endif
}

}  // namespace
}  // namespace zn::plataforma
