"""Stand-in StatusNotifierItem watcher and host, for tests.

Usage: hospedeiro_falso.py REGISTRO PRONTO [--limite SEGUNDOS] [--esquema N] [--sair]

Owns org.kde.StatusNotifierWatcher on the session bus, says a host is
registered, and accepts RegisterStatusNotifierItem. Whenever an item
registers or signals a change (NewIcon, NewToolTip, NewTitle,
XAyatanaNewLabel) all its org.kde.StatusNotifierItem properties are read and
appended to REGISTRO as one JSON line: the texts as they are, each icon
image as its width, height, the rows that hold ink (alpha above half) and
the colour of its most opaque pixel. The item's menu (com.canonical.dbusmenu
at its Menu path) is read too, as its labels ("-" for a separator), into
the same line; with --sair the last item of the menu is clicked once the
item shows a label. With --esquema it also stands in for
the desktop portal's settings, answering "org.freedesktop.appearance"
"color-scheme" with N (1 prefers dark, 2 light). PRONTO is created once the
names are owned. Quits by itself after --limite
seconds (default 60).
"""

import argparse
import json

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"


def imagem(w, h, dados):
    dados = bytes(dados)
    linhas = [y for y in range(h) if any(dados[(y * w + x) * 4] > 128 for x in range(w))]
    forte = max(range(0, len(dados), 4), key=lambda i: dados[i]) if dados else 0
    cor = "#%02x%02x%02x" % tuple(dados[forte + 1 : forte + 4]) if dados else ""
    return {"largura": int(w), "altura": int(h), "linhas_com_tinta": len(linhas), "cor": cor}


class Portal(dbus.service.Object):
    def __init__(self, bus, esquema):
        super().__init__(bus, "/org/freedesktop/portal/desktop")
        self.esquema = esquema

    @dbus.service.method("org.freedesktop.portal.Settings", in_signature="ss", out_signature="v")
    def Read(self, namespace, chave):
        if (str(namespace), str(chave)) != ("org.freedesktop.appearance", "color-scheme"):
            raise dbus.exceptions.DBusException("no such key", name="org.freedesktop.portal.Error.NotFound")
        return dbus.UInt32(self.esquema, variant_level=2)


class Watcher(dbus.service.Object):
    def __init__(self, bus, registro, sair):
        super().__init__(bus, "/StatusNotifierWatcher")
        self.sair = sair
        self.bus = bus
        self.registro = registro
        self.itens = []

    def ler(self, servico):
        # Asked without blocking: the item may be waiting on this process
        # (as the portal stand-in) while it answers.
        o = self.bus.get_object(servico, "/StatusNotifierItem", introspect=False)
        o.GetAll(
            ITEM,
            dbus_interface="org.freedesktop.DBus.Properties",
            reply_handler=lambda p: self.gravar(p, servico),
            error_handler=lambda erro: None,
        )

    def gravar(self, p, servico=None):
        linha = {k: str(v) for k, v in p.items() if isinstance(v, (dbus.String, str))}
        caminho = str(p.get("Menu", "/NO_DBUSMENU"))
        if servico and caminho != "/NO_DBUSMENU":
            menu = self.bus.get_object(servico, caminho, introspect=False)
            _, layout = menu.GetLayout(
                0, -1, dbus.Array([], signature="s"), dbus_interface="com.canonical.dbusmenu", signature="iias"
            )
            itens = [(int(f[0]), f[1]) for f in layout[2]]
            linha["menu"] = ["-" if str(pr.get("type", "")) == "separator" else str(pr.get("label", "")) for _, pr in itens]
            if self.sair and linha.get("XAyatanaLabel"):
                self.sair = False
                menu.Event(
                    itens[-1][0], "clicked", dbus.String("", variant_level=1), dbus.UInt32(0),
                    dbus_interface="com.canonical.dbusmenu", signature="isvu",
                    reply_handler=lambda: None, error_handler=lambda e: None,
                )
        linha["IconPixmap"] = [imagem(w, h, d) for w, h, d in p.get("IconPixmap", [])]
        dica = p.get("ToolTip")
        if dica is not None:
            linha["ToolTip"] = [str(dica[2]), str(dica[3])]
        with open(self.registro, "a", encoding="utf-8") as f:
            f.write(json.dumps(linha, ensure_ascii=False) + "\n")

    @dbus.service.method(WATCHER, in_signature="s", out_signature="", sender_keyword="remetente")
    def RegisterStatusNotifierItem(self, servico, remetente=None):
        servico = str(servico)
        if servico.startswith("/"):
            servico = str(remetente)
        self.itens.append(servico)
        for sinal in ("NewIcon", "NewToolTip", "NewTitle", "XAyatanaNewLabel"):
            self.bus.add_signal_receiver(
                lambda *a, s=servico: self.ler(s), signal_name=sinal, dbus_interface=ITEM, sender_keyword=None
            )
        GLib.idle_add(lambda: self.ler(servico) and False)

    @dbus.service.method(WATCHER, in_signature="s", out_signature="")
    def RegisterStatusNotifierHost(self, servico):
        pass

    @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="ss", out_signature="v")
    def Get(self, interface, nome):
        return self.GetAll(interface)[str(nome)]

    @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {
            "IsStatusNotifierHostRegistered": dbus.Boolean(True),
            "RegisteredStatusNotifierItems": dbus.Array(self.itens, signature="s"),
            "ProtocolVersion": dbus.Int32(0),
        }


def main():
    args = argparse.ArgumentParser()
    args.add_argument("registro")
    args.add_argument("pronto")
    args.add_argument("--limite", type=int, default=60)
    args.add_argument("--esquema", type=int)
    args.add_argument("--sair", action="store_true")
    a = args.parse_args()
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    watcher = Watcher(bus, a.registro, a.sair)
    nome = dbus.service.BusName(WATCHER, bus)
    if a.esquema is not None:
        portal = Portal(bus, a.esquema)
        nome_portal = dbus.service.BusName("org.freedesktop.portal.Desktop", bus)
    open(a.pronto, "w").close()
    laco = GLib.MainLoop()
    GLib.timeout_add_seconds(a.limite, laco.quit)
    laco.run()
    del nome, watcher


if __name__ == "__main__":
    main()
