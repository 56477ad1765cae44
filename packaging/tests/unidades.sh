#!/bin/sh
# systemd-analyze verify of the user units, with the built manual pages on
# MANPATH so that their Documentation= is checked too. Any complaint fails,
# also the ones systemd only warns about (an unknown key is ignored with a
# warning). Exit status 77 (skipped) where systemd is not installed.
#   unidades.sh UNITS_DIR MAN_DIR
set -eu
command -v systemd-analyze >/dev/null 2>&1 || { echo "systemd-analyze is not installed: skipped"; exit 77; }
unidades=$1 man=$2
saida=$(MANPATH="$man:" systemd-analyze verify "$unidades"/*.service "$unidades"/*.timer 2>&1) || {
  echo "$saida"
  exit 1
}
[ -z "$saida" ] || { echo "$saida"; exit 1; }
echo "verified: $(ls "$unidades")"
