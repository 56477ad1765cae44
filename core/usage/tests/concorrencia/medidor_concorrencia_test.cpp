// The shell's main thread sets preferences and asks for the latest readings
// while its worker refreshes; run under the thread sanitizer in CI.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "../apoio/ambiente.hpp"
#include "zn/usage/medidor.hpp"

namespace zn {
namespace {

TEST(MedidorConcorrencia, DefinirPrefsDuringRefreshes) {
  teste::PastaTemporaria pasta;
  teste::VariavelTemporaria home("HOME", pasta.caminho().string());
  teste::VariavelTemporaria path("PATH", (pasta / "bin").string());
  const std::int64_t agora = agora_do_sistema();
  teste::escrever_arquivo(pasta / ".codex/sessions/rollout-a.jsonl",
                          teste::linha_codex(10, agora + 3600, 20, agora + 86400));

  const std::vector<Provedor> a{Provedor::codex, Provedor::claude};
  const std::vector<Provedor> b{Provedor::antigravity, Provedor::codex};
  Prefs p;
  p.intervalo_min = 5;
  p.provedores = a;
  const auto m = Medidor::novo((pasta / "varnel.db").string(), (pasta / "sonda").string(), p);

  std::atomic<bool> fim{false};
  std::thread principal([&] {
    for (int i = 0; !fim.load(); ++i) {
      Prefs q = p;
      q.provedores = i % 2 ? a : b;
      m->definir_prefs(q);
      (void)m->ultimas();
      (void)m->icone();
      (void)m->erro_banco();
    }
  });
  for (int i = 0; i < 40; ++i) {
    const auto lidas = m->atualizar();
    // Each refresh works on the list it copied: one of the two, whole, in order.
    std::vector<Provedor> vistos;
    for (const auto& l : lidas)
      vistos.push_back(l.provedor);
    EXPECT_TRUE(vistos == a || vistos == b);
    for (const auto& l : lidas) {
      if (l.provedor == Provedor::codex) {
        EXPECT_EQ(l.janelas.size(), 2u);
      }
    }
    (void)m->avisos_novos();
  }
  fim = true;
  principal.join();
  m->encerrar();
}

}  // namespace
}  // namespace zn
