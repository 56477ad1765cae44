/*
 * Manages an XDG autostart entry that starts the program at login. registrar writes a desktop file
 * under the config folder's autostart directory, desregistrar deletes it, and ativo reports
 * whether that file exists and is not switched off. The Exec line comes from execDe, which passes
 * plain command strings through and quotes the rest. Failures return a message in the current
 * language joined with the system's reason; an empty result means success.
 */
#include "zn/views/inicio_sessao.hpp"

#include <QSaveFile>
#include <QString>
#include <fstream>
#include <sstream>
#include <system_error>

#include "zn/shell/lingua.hpp"

namespace zn::views {
namespace {

namespace fs = std::filesystem;
using shell::Textos;

// Joins the text Textos::t picks for the current language with the underlying reason, e.g.
// "Couldn't remove the login entry: Permission denied".
std::string falha(std::string_view pt, std::string_view en, const std::string& motivo) {
  return Textos::t(pt, en) + ": " + motivo;
}

}  // namespace

std::string execDe(const std::string& programa) {
  // An empty program is never simple, so it goes through the quoting below and comes out as ""
  // rather than leaving Exec= blank.
  bool simples = !programa.empty();
  for (const char c : programa) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    std::string_view("-_./+,:=@").find(c) != std::string_view::npos;
    simples = simples && ok;
  }
  // Only letters, digits and the listed punctuation pass unquoted: /usr/bin/medidor is returned as
  // is, while a path with a space is quoted.
  if (simples) return programa;
  // Inside quotes, " ` $ and \ take a backslash; then every backslash is
  // doubled again, as the file's string escaping comes first when read.
  std::string citado = "\"";
  for (const char c : programa) {
    if (c == '"' || c == '`' || c == '$') {
      citado += "\\";
      citado += c;
    } else if (c == '\\') {
      citado += "\\\\\\\\";
    } else if (c == '%') {
      // A literal % is doubled because Exec treats % as the start of a field code.
      citado += "%%";
    } else {
      citado += c;
    }
  }
  return citado + "\"";
}

// The entry is always this one file name under <config>/autostart, so registering again replaces
// the same file.
AutostartXdg::AutostartXdg(fs::path config, std::string programa)
    : entrada_(std::move(config) / "autostart" / "com.varnel.medidor.desktop"),
      programa_(std::move(programa)) {}

std::optional<std::string> AutostartXdg::registrar() {
  const std::string pt = "Não consegui criar a entrada de início de sessão";
  const std::string en = "Couldn't create the login entry";
  std::error_code ec;
  // The autostart directory may not exist yet; if creating it fails, no file is written.
  fs::create_directories(entrada_.parent_path(), ec);
  if (ec) return falha(pt, en, ec.message());
  const std::string texto =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Varnel Medidor\n"
      "Comment=Quota meter of AI coding assistants\n"
      "Exec=" +
      execDe(programa_) +
      "\n"
      "Icon=com.varnel.medidor\n"
      "Terminal=false\n"
      "X-GNOME-Autostart-enabled=true\n";
  // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed write
  // leaves any previous entry in place.
  QSaveFile arquivo(QString::fromStdString(entrada_.string()));
  if (!arquivo.open(QIODevice::WriteOnly)) return falha(pt, en, arquivo.errorString().toStdString());
  arquivo.write(texto.data(), static_cast<qint64>(texto.size()));
  if (!arquivo.commit()) return falha(pt, en, arquivo.errorString().toStdString());
  return std::nullopt;
}

std::optional<std::string> AutostartXdg::desregistrar() {
  std::error_code ec;
  // std::filesystem::remove reports no error for a missing file, so unregistering an absent entry
  // succeeds.
  fs::remove(entrada_, ec);
  if (ec)
    return falha("Não consegui remover a entrada de início de sessão", "Couldn't remove the login entry",
                 ec.message());
  return std::nullopt;
}

bool AutostartXdg::ativo() const {
  std::ifstream in(entrada_);
  // A missing file, or one that cannot be opened, counts as not active.
  if (!in) return false;
  // Both keys switch an entry off: Hidden (the XDG rule) and GNOME's own
  // X-GNOME-Autostart-enabled, which its settings write instead.
  auto aparar = [](std::string s) {
    const auto ini = s.find_first_not_of(" \t\r");
    const auto fim = s.find_last_not_of(" \t\r");
    // Text that is all blanks trims to an empty string; otherwise the span from the first to the
    // last non-blank character is kept.
    return ini == std::string::npos ? std::string() : s.substr(ini, fim - ini + 1);
  };
  std::string linha;
  while (std::getline(in, linha)) {
    const auto igual = linha.find('=');
    // Lines without '=', such as the [Desktop Entry] header, are skipped.
    if (igual == std::string::npos) continue;
    const std::string chave = aparar(linha.substr(0, igual));
    const std::string valor = aparar(linha.substr(igual + 1));
    if ((chave == "Hidden" && valor == "true") || (chave == "X-GNOME-Autostart-enabled" && valor == "false"))
      return false;
  }
  // A readable file with neither switch-off key is active, even one that has no keys at all.
  return true;
}

}  // namespace zn::views
