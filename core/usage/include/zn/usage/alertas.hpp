// Alert rules and desktop notifications.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zn/usage/tipos.hpp"

namespace zn {

// The alerts due for `leituras` at `agora` that are not among `ja_avisados`,
// with their texts in the current language. Only current `ok` readings of
// providers in `prefs.provedores` alert, and only windows whose reset
// instant is after `agora`: "5h-95" on the "5h" window; "95" (else "80")
// and "ritmada" on weekly windows; an absent threshold switches its kind off. An alert is
// already sent when one in `ja_avisados` has the same provider, window and
// kind, and reset instants both absent or less than 30 minutes apart. Pure.
std::vector<Aviso> alertas(const std::vector<Leitura>& leituras, const Prefs& prefs,
                           const std::vector<Aviso>& ja_avisados, std::int64_t agora);

// Whether `a` and `b` are the same alert: same provider, window and kind
// (byte for byte), and reset instants both absent or less than 1800 seconds
// apart, so a reset that moved by half an hour or more is a new window period.
// Texts are not compared.
bool mesmo_aviso(const Aviso& a, const Aviso& b) noexcept;

// The notification body of one alert in the current language, for example
// "Codex · semanal em 81% — reinicia em 2 d 3 h". `janela` gives the window
// id and the used percentage; `acaba_em`, the exhaustion instant, is used by
// "ritmada" alerts only. Any `limite` other than "ritmada" gets the
// threshold form.
std::string texto_aviso(Provedor provedor, const Janela& janela, std::string_view limite,
                        std::int64_t reinicia_em, std::int64_t agora, std::optional<std::int64_t> acaba_em);

// Posts one desktop notification through the notification service of the
// session bus, as the application "Varnel Medidor" with the desktop-entry
// hint "com.varnel.app". Returns none when the service accepted it, else the
// error text of the service or of the bus. Invalid UTF-8 in either text is
// replaced by U+FFFD, as the bus accepts only valid UTF-8.
//
// Blocks on D-Bus: a few milliseconds when a service answers, and about as
// long to fail when the bus has no notification service; but about 25
// seconds when a service owns the name and never answers. Never call it on a
// UI thread. Thread-safe: concurrent calls are serialised.
std::optional<std::string> notificar(const std::string& titulo, const std::string& corpo);

}  // namespace zn
