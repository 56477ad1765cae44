#!/bin/sh
# Renders each built manual page with man -l and fails on any warning of
# the formatter (groff) or an empty NAME section.
#   paginas.sh PAGE...
set -eu
command -v man >/dev/null 2>&1 || { echo "man is not installed: skipped"; exit 77; }
for pagina in "$@"; do
  avisos=$(MANWIDTH=80 man --warnings -l "$pagina" 2>&1 >/dev/null) || { echo "$avisos"; exit 1; }
  [ -z "$avisos" ] || { echo "$pagina: $avisos"; exit 1; }
  MANWIDTH=80 man -l "$pagina" 2>/dev/null | grep -A1 '^NAME' | tail -n 1 | grep -q ' - ' || {
    echo "$pagina: no NAME line"
    exit 1
  }
  echo "rendered: $pagina"
done
