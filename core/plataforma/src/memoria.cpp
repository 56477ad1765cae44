#include "zn/plataforma.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zn::plataforma {

void fixar_limiar_de_mapeamento() {
#if defined(__GLIBC__)
  // glibc starts by mapping blocks of 128 KiB and more on their own, but the
  // first time such a block is freed it raises that threshold to the block's
  // size, for good: from then on the probes' screens (about a megabyte each,
  // made anew whenever a tool restarts) come from the heap, and the holes
  // they leave stay resident. Setting the threshold turns that adjustment
  // off, so a long-running meter gives large blocks back when it frees them.
  mallopt(M_MMAP_THRESHOLD, kLimiarDeMapeamento);
#endif
}

}  // namespace zn::plataforma
