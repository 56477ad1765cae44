/*
 * Reports whether the timer is enabled, that is, whether a link to it exists under
 * timers.target.wants in the user's systemd folder or in the system folder.
 */
#include "zn/ajustes/temporizador.hpp"

#include <system_error>

namespace zn::ajustes {

bool temporizadorAtivo(const std::filesystem::path& config, const std::filesystem::path& sistema) {
  for (const auto& base : {config / "systemd/user", sistema}) {
    std::error_code ec;
    // symlink_status lets a link whose target is missing still count, and a filesystem error
    // through `ec` counts as no link.
    if (std::filesystem::exists(
            std::filesystem::symlink_status(base / "timers.target.wants" / kTemporizador, ec)))
      return true;
  }
  return false;
}

}  // namespace zn::ajustes
