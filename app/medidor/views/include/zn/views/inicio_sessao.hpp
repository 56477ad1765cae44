// Opening the meter at login: an XDG autostart entry for it in the user's
// configuration folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zn::views {

class InicioSessao {
 public:
  virtual ~InicioSessao() = default;
  // Each returns none on success, else what went wrong, for the user.
  virtual std::optional<std::string> registrar() = 0;
  virtual std::optional<std::string> desregistrar() = 0;
  // The meter is set to open at login.
  virtual bool ativo() const = 0;
};

// "{config}/autostart/com.varnel.medidor.desktop", starting `programa`.
class AutostartXdg final : public InicioSessao {
 public:
  AutostartXdg(std::filesystem::path config, std::string programa);

  const std::filesystem::path& entrada() const { return entrada_; }

  // Writes the entry (atomically), creating the folder when needed.
  std::optional<std::string> registrar() override;
  // Removes it; an entry that is not there is no failure.
  std::optional<std::string> desregistrar() override;
  // The entry exists and is marked neither Hidden=true nor
  // X-GNOME-Autostart-enabled=false.
  bool ativo() const override;

 private:
  std::filesystem::path entrada_;
  std::string programa_;
};

// An Exec value that runs exactly `programa`: quoted as the desktop entry
// format asks whenever it holds a character outside letters, digits and
// "-_./+,:=@".
std::string execDe(const std::string& programa);

}  // namespace zn::views
