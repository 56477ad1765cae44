// The one check of the fuzz targets: a broken property stops the run with a
// message, and libFuzzer keeps the input that broke it.
#pragma once

#include <cstdio>
#include <cstdlib>

#define ZN_EXIGIR(condicao)                                                                    \
  do {                                                                                         \
    if (!(condicao)) {                                                                         \
      std::fprintf(stderr, "%s:%d: propriedade violada: %s\n", __FILE__, __LINE__, #condicao); \
      std::abort();                                                                            \
    }                                                                                          \
  } while (false)
