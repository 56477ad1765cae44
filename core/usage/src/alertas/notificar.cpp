#include <libnotify/notify.h>

#include <memory>
#include <mutex>

#include "zn/idioma.hpp"
#include "zn/texto.hpp"
#include "zn/usage/alertas.hpp"

namespace zn {
namespace {

constexpr char kAplicacao[] = "Varnel Medidor";
// The desktop entry whose name and icon the notification bears.
constexpr char kEntradaDesktop[] = "com.varnel.app";

struct SoltarObjeto {
  void operator()(gpointer objeto) const noexcept { g_object_unref(objeto); }
};
struct SoltarErro {
  void operator()(GError* erro) const noexcept { g_error_free(erro); }
};

// libnotify keeps process-wide state (its initialisation and the bus proxy
// it creates on first use) without guarding it against concurrent callers.
std::mutex& trava_libnotify() {
  static std::mutex trava;
  return trava;
}

}  // namespace

std::optional<std::string> notificar(const std::string& titulo, const std::string& corpo) {
  const std::lock_guard<std::mutex> trava(trava_libnotify());
  // A failed initialisation is ignored: each notification names its sender
  // itself, and showing reports any failure that matters.
  if (!notify_is_initted()) notify_init(kAplicacao);

  const std::unique_ptr<NotifyNotification, SoltarObjeto> notificacao(
      notify_notification_new(utf8_lossy(titulo).c_str(), utf8_lossy(corpo).c_str(), nullptr));
  if (!notificacao) return t("não consegui criar a notificação", "could not create the notification");
  notify_notification_set_app_name(notificacao.get(), kAplicacao);
  notify_notification_set_hint_string(notificacao.get(), "desktop-entry", kEntradaDesktop);

  GError* erro = nullptr;
  if (notify_notification_show(notificacao.get(), &erro)) return std::nullopt;
  const std::unique_ptr<GError, SoltarErro> dono(erro);
  if (erro != nullptr && erro->message != nullptr && erro->message[0] != '\0') {
    return std::string(erro->message);
  }
  return t("o serviço de notificações não aceitou a notificação",
           "the notification service did not accept the notification");
}

}  // namespace zn
