/*
 * Checks tirar_verbatim: both prefixes are stripped only while the result stays within 259
 * characters, and other paths pass unchanged.
 */
#include <gtest/gtest.h>

#include "zn/plataforma.hpp"

namespace zn::plataforma {
namespace {

TEST(Verbatim, TirarVerbatim) {
  // 256 letters follow the drive, so one more letter reaches the 260 that needs the prefix.
  const std::string longo259(259 - 3, 'a');  // "C:\" plus this is 259 characters
  std::string acentos;                       // 259 characters, 518 bytes
  for (int i = 0; i < 259; ++i)
    acentos += "\xC3\xA3";
  struct Caso {
    std::string entrada, esperado;
  };
  // Prefixed UNC strings become two backslashes plus the rest: 257 's' give 259 characters and are
  // stripped, while 258 give 260 and keep the prefix.
  const Caso casos[] = {
      {R"(\\?\C:\Users\ana\proj)", R"(C:\Users\ana\proj)"},
      {R"(\\?\UNC\servidor\partilha\proj)", R"(\\servidor\partilha\proj)"},
      {R"(\\?\unc\servidor\x)", R"(unc\servidor\x)"},  // only the exact "UNC" marks a share
      {R"(\\?\)", ""},
      {R"(C:\Users\ana)", R"(C:\Users\ana)"},
      {"/home/ana/proj", "/home/ana/proj"},
      {R"(\\servidor\partilha)", R"(\\servidor\partilha)"},
      {R"(\\?\C:\)" + longo259, R"(C:\)" + longo259},
      {R"(\\?\C:\)" + longo259 + "b", R"(\\?\C:\)" + longo259 + "b"},  // 260: needs the prefix
      {R"(\\?\C:\)" + std::string(297, 'x'), R"(\\?\C:\)" + std::string(297, 'x')},
      {R"(\\?\UNC\)" + std::string(257, 's'), R"(\\)" + std::string(257, 's')},
      {R"(\\?\UNC\)" + std::string(258, 's'), R"(\\?\UNC\)" + std::string(258, 's')},
      {R"(\\?\)" + acentos, acentos},  // counted in characters, not bytes
  };
  for (const auto& c : casos)
    EXPECT_EQ(tirar_verbatim(c.entrada), c.esperado) << c.entrada;
}

}  // namespace
}  // namespace zn::plataforma
