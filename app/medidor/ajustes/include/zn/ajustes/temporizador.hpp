// The user timer that runs "zn-usage status --notify" for users without a
// tray. It and the desktop meter would both read the providers and alert,
// so the meter looks whether it is enabled.
#pragma once

#include <filesystem>
#include <string_view>

namespace zn::ajustes {

inline constexpr std::string_view kTemporizador = "zn-usage-notify.timer";

// Enabled for this user: `systemctl --user enable` links it into
// timers.target.wants under `config`/systemd/user (the XDG configuration
// folder), `systemctl --global enable` under `sistema`. The link is what
// counts, even when it points nowhere.
bool temporizadorAtivo(const std::filesystem::path& config,
                       const std::filesystem::path& sistema = "/etc/systemd/user");

}  // namespace zn::ajustes
