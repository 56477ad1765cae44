#!/bin/sh
# Every symbol the shared library defines for others is part of the C
# interface: its name starts with "zn_".
set -eu
biblioteca=$1
simbolos=$(nm -D --defined-only "$biblioteca" | awk '{print $NF}')
[ -n "$simbolos" ] || { echo "no symbols exported by $biblioteca"; exit 1; }
echo "$simbolos" | grep -q '^zn_medidor_novo$' || { echo "zn_medidor_novo is not exported"; exit 1; }
outros=$(echo "$simbolos" | grep -v '^zn_' || true)
if [ -n "$outros" ]; then
  echo "exported beside the C interface:"
  echo "$outros" | head -20
  exit 1
fi
