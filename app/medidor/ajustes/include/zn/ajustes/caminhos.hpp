// Where the desktop shell and the command line keep their files: the
// settings domains under the XDG configuration folder, the shared database
// and the probe folder under the XDG data folder (the user's Application
// Support folder elsewhere).
#pragma once

#include <filesystem>
#include <string_view>

namespace zn::ajustes {

// The shell's settings domain and the one of the product's former name.
inline constexpr std::string_view kDominio = "com.varnel.medidor";
inline constexpr std::string_view kDominioAntigo = "com.zendrol.medidor";

// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share (relative
// to the current folder when HOME is unset too).
std::filesystem::path pastaDados();

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::filesystem::path pastaConfig();

// The file holding one settings domain under `config`.
std::filesystem::path arquivoDoDominio(const std::filesystem::path& config, std::string_view dominio);

// The database shared with the main application under `dados`:
// "com.varnel.app/varnel.db" when it exists, else "com.zendrol.app/zendrol.db"
// when that exists, else the first one (the core creates it).
std::filesystem::path bancoEm(const std::filesystem::path& dados);

// The probes' working folder under `dados`: "com.varnel.medidor/sonda".
std::filesystem::path pastaSondaEm(const std::filesystem::path& dados);

}  // namespace zn::ajustes
