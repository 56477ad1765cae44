"""Stand-in for the desktop notification service, for tests.

Usage: servidor_falso.py REGISTRO PRONTO [--recusar | --mudo] [--limite SEGUNDOS]

Owns org.freedesktop.Notifications on the session bus and answers
GetCapabilities, GetServerInformation, Notify and CloseNotification. Each
Notify call is appended to REGISTRO as one JSON line with app_name, summary,
body and hints. PRONTO is created once the name is owned. With --recusar every
Notify fails with a D-Bus error; with --mudo every Notify is recorded and
never answered, as by a service that hangs (the caller waits for its own
time-out). The server quits by itself after --limite
seconds (default 60) so that a test that dies cannot leave it running.
"""

import argparse
import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NOME = "org.freedesktop.Notifications"
CAMINHO = "/org/freedesktop/Notifications"
ERRO_RECUSADO = "org.freedesktop.Notifications.Error.Recusado"
MENSAGEM_RECUSADO = "cota de avisos esgotada"


def simples(valor):
    """A D-Bus value as a plain JSON value."""
    if isinstance(valor, (bool, int, float, str)):
        return valor
    return repr(valor)


class Servidor(dbus.service.Object):
    def __init__(self, bus, registro, recusar, mudo):
        super().__init__(bus, CAMINHO)
        self.registro = registro
        self.recusar = recusar
        self.mudo = mudo
        self.ultimo_id = 0

    @dbus.service.method(NOME, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["body"]

    @dbus.service.method(NOME, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("servidor-falso", "zn", "1.0", "1.2")

    @dbus.service.method(NOME, in_signature="susssasa{sv}i", out_signature="u",
                         async_callbacks=("responder", "falhar"))
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout,
               responder, falhar):
        if self.recusar:
            falhar(dbus.exceptions.DBusException(MENSAGEM_RECUSADO, name=ERRO_RECUSADO))
            return
        linha = {
            "app_name": str(app_name),
            "summary": str(summary),
            "body": str(body),
            "hints": {str(k): simples(v) for k, v in hints.items()},
        }
        with open(self.registro, "a", encoding="utf-8") as f:
            f.write(json.dumps(linha, ensure_ascii=False) + "\n")
        if self.mudo:
            return
        self.ultimo_id += 1
        responder(dbus.UInt32(self.ultimo_id))

    @dbus.service.method(NOME, in_signature="u", out_signature="")
    def CloseNotification(self, id_):
        pass


def main():
    args = argparse.ArgumentParser()
    args.add_argument("registro")
    args.add_argument("pronto")
    args.add_argument("--recusar", action="store_true")
    args.add_argument("--mudo", action="store_true")
    args.add_argument("--limite", type=int, default=60)
    opcoes = args.parse_args()

    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    servidor = Servidor(bus, opcoes.registro, opcoes.recusar, opcoes.mudo)
    resposta = bus.request_name(NOME, dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
    if resposta != dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER:
        print(f"servidor_falso: could not own {NOME} ({resposta})", file=sys.stderr)
        return 1

    laco = GLib.MainLoop()
    GLib.timeout_add_seconds(opcoes.limite, laco.quit)
    open(opcoes.pronto, "w").close()
    laco.run()
    del servidor
    return 0


if __name__ == "__main__":
    sys.exit(main())
