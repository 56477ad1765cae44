/*
 * Checks that the timer counts as enabled only through a link in a wants folder, either the user's
 * or the system-wide one, and not through the installed unit file alone.
 */
#include "zn/ajustes/temporizador.hpp"

#include <gtest/gtest.h>

#include "../../../../core/usage/tests/apoio/ambiente.hpp"

namespace zn::ajustes {
namespace {

namespace fs = std::filesystem;

TEST(Temporizador, EnabledByALinkForTheUserOrForEveryUser) {
  teste::PastaTemporaria pasta;
  const fs::path config = pasta / "config", sistema = pasta / "etc/systemd/user";
  // Neither folder exists yet, which must read as not enabled and not as an error.
  EXPECT_FALSE(temporizadorAtivo(config, sistema));
  // Installed but not enabled: the unit file alone does not count.
  teste::escrever_arquivo(config / "systemd/user" / kTemporizador, "[Timer]\n");
  EXPECT_FALSE(temporizadorAtivo(config, sistema));

  const fs::path do_usuario = config / "systemd/user/timers.target.wants" / kTemporizador;
  fs::create_directories(do_usuario.parent_path());
  // The link's target need not exist, because only the link is checked.
  fs::create_symlink("/usr/lib/systemd/user/zn-usage-notify.timer", do_usuario);  // may point nowhere here
  EXPECT_TRUE(temporizadorAtivo(config, sistema));
  // Removed so the next check can succeed only through the system-wide link.
  fs::remove(do_usuario);

  const fs::path global = sistema / "timers.target.wants" / kTemporizador;
  fs::create_directories(global.parent_path());
  fs::create_symlink("/usr/lib/systemd/user/zn-usage-notify.timer", global);
  EXPECT_TRUE(temporizadorAtivo(config, sistema));
}

}  // namespace
}  // namespace zn::ajustes
