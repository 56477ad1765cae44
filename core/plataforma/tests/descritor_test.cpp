/*
 * Checks that Descritor closes its descriptor once, when the last owner in a chain of moves goes,
 * and that after soltar a call to fechar leaves the released descriptor open.
 */
#include "zn/descritor.hpp"

#include <fcntl.h>

#include <gtest/gtest.h>

namespace zn {
namespace {

bool aberto(int fd) {
  return fcntl(fd, F_GETFD) != -1;
}

TEST(Descritor, ClosesOnceWhenTheLastOwnerGoes) {
  int fd = -1;
  {
    Descritor a(open("/dev/null", O_RDONLY | O_CLOEXEC));
    fd = a.get();
    ASSERT_TRUE(a);
    Descritor b(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(b.get(), fd);
    Descritor c;
    c = std::move(b);
    EXPECT_TRUE(aberto(fd));
  }
  EXPECT_FALSE(aberto(fd));

  Descritor d(open("/dev/null", O_RDONLY | O_CLOEXEC));
  const int solto = d.soltar();
  d.fechar();
  EXPECT_TRUE(aberto(solto));
  Descritor(solto).fechar();
  EXPECT_FALSE(aberto(solto));
}

}  // namespace
}  // namespace zn
