#!/usr/bin/env bash
# The desktop meter in a real tray: starts varnel-medidor under Xvfb with a
# tray host (trayer), in a private home holding one Codex session log, and
# prints
#   - the time from the start of the process to its icon shown in the tray,
#   - its resident memory and CPU use over 60 idle seconds after the first
#     refresh (the meter's own process only: provider tools would be its
#     children and are not counted; here none is installed),
#   - its wake-ups over those seconds (context switches), which show that
#     nothing polls while idle,
#   - the icon's size before and after the tray restarts (it must come back
#     as wide as before, not squeezed into a square),
#   - a tray that starts after the meter: the meter first opens in a window,
#     which goes away when the tray appears and the icon is embedded.
# Targets: icon within 300 ms, resident memory 50 MB or less, idle CPU 0.1 %
# or less.
#
#   bench/medidor_bandeja.sh BINARY [--idle SECONDS] [--shots FOLDER]
#
# --shots also saves the tray (bandeja.png, and bandeja-3x.png enlarged), the
# popup opened by a click on the icon (popup-bandeja.png), and the icon in a
# StatusNotifierItem host (gtk-sni-tray-standalone on a private session bus:
# bandeja-sni.png and bandeja-sni-3x.png) into FOLDER. Needs the packages of
# `scripts/deps --shots`.
set -euo pipefail

bin=${1:?usage: medidor_bandeja.sh BINARY [--idle SECONDS] [--shots FOLDER]}
shift
idle=60
shots=
while (($#)); do
  case $1 in
    --idle) idle=$2; shift 2 ;;
    --shots) shots=$2; shift 2 ;;
    *) echo "medidor_bandeja: unknown option $1" >&2; exit 2 ;;
  esac
done
for tool in Xvfb trayer xdotool; do
  command -v "$tool" >/dev/null || { echo "medidor_bandeja: $tool missing (scripts/deps --shots)" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody uses.
disp=99
while [[ -e /tmp/.X11-unix/X$disp || -e /tmp/.X$disp-lock ]]; do disp=$((disp + 1)); done
Xvfb ":$disp" -screen 0 1024x640x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=":$disp"
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done

bandeja() {
  trayer --edge top --align right --height 24 --widthtype request --SetDockType true \
    --transparent false --tint 0x3c3c3c >>"$work/trayer.log" 2>&1 &
  trayer_pid=$!
  pids+=("$trayer_pid")
  sleep 1
}
bandeja

# A private home: one Codex log with a 5-hour window at 42 % and a weekly one
# at 63 %, no provider tools on PATH, and its own runtime folder.
home=$work/home
agora=$(date +%s)
mkdir -p "$home/.codex/sessions/2026/01/01" "$home/run"
chmod 700 "$home/run"
printf '{"timestamp":"2026-01-01T10:00:00Z","type":"event_msg","payload":{"type":"token_count","rate_limits":{"primary":{"used_percent":42.0,"window_minutes":300,"resets_at":%d},"secondary":{"used_percent":63.0,"window_minutes":10080,"resets_at":%d},"plan_type":"plus"}}}\n' \
  $((agora + 7200)) $((agora + 300000)) >"$home/.codex/sessions/2026/01/01/rollout-2026-01-01-a.jsonl"

# Starts the meter in the private home; extra VAR=value arguments go into
# its environment. Sets pid.
medidor() {
  env -i DISPLAY="$DISPLAY" HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 XDG_RUNTIME_DIR="$home/run" \
    XDG_DATA_HOME="$home/dados" XDG_CONFIG_HOME="$home/config" "$@" "$bin" >>"$work/medidor.log" 2>&1 &
  pid=$!
  pids+=("$pid")
}
# "WIDTHxHEIGHT" of the meter's icon window in the tray, empty when none shows.
icone() {
  local j
  j=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1 || true)
  [[ -n $j ]] || return 0
  eval "$(xdotool getwindowgeometry --shell "$j")"
  echo "${WIDTH}x${HEIGHT}"
}
largo() { [[ $1 =~ ^([0-9]+)x([0-9]+)$ ]] && ((BASH_REMATCH[1] > BASH_REMATCH[2])); }

inicio=$(date +%s%N)
medidor

# The icon is in the tray once the meter has a window that is viewable: its
# popup is still hidden, and the icon's window is mapped only by the tray.
icone_ms=
for _ in $(seq 2000); do
  if xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; then
    icone_ms=$((($(date +%s%N) - inicio) / 1000000))
    break
  fi
  kill -0 "$pid" 2>/dev/null || break
done
if [[ -z $icone_ms ]]; then
  echo "medidor_bandeja: the icon never showed in the tray" >&2
  cat "$work/medidor.log" >&2
  exit 1
fi

# Settle: the first refresh (Codex log, token ingestion) runs at start.
sleep 5

campo() { awk -v k="$1:" '$1 == k {print $2}' "/proc/$pid/status"; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
# "tid count" per thread of the process: its context switches so far.
trocas() {
  for t in /proc/"$pid"/task/*; do
    echo "${t##*/} $(awk '$1 ~ /ctxt_switches:/ {n += $2} END {print n}' "$t/status" 2>/dev/null)"
  done
}
hz=$(getconf CLK_TCK)

rss_max=0
t0=$(cpu_ticks)
w0=$(trocas)
for _ in $(seq "$idle"); do
  sleep 1
  rss=$(campo VmRSS)
  ((rss > rss_max)) && rss_max=$rss
done
t1=$(cpu_ticks)
w1=$(trocas)

cpu=$(awk -v d=$((t1 - t0)) -v hz="$hz" -v s="$idle" 'BEGIN {printf "%.3f", 100 * d / hz / s}')
printf 'medidor_bandeja: icon in the tray after %d ms (target <= 300 ms)\n' "$icone_ms"
printf 'medidor_bandeja: resident memory %.1f MB at most over %d idle s (target <= 50 MB)\n' \
  "$(awk -v k="$rss_max" 'BEGIN {print k / 1024}')" "$idle"
printf 'medidor_bandeja: CPU %s %% over %d idle s (%d ticks of 1/%d s; target <= 0.1 %%)\n' \
  "$cpu" "$idle" $((t1 - t0)) "$hz"
# Threads that ended meanwhile (an idle worker retiring) are left out.
acordou=$(awk 'NR == FNR {antes[$1] = $2; next} ($1 in antes) && $2 != "" {n += $2 - antes[$1]} END {print n + 0}' \
  <(echo "$w0") <(echo "$w1"))
printf 'medidor_bandeja: %d wake-ups of its threads over %d idle s\n' "$acordou" "$idle"

# The tray restarts: the icon must come back as wide as it was.
antes=$(icone)
kill "$trayer_pid"; wait "$trayer_pid" 2>/dev/null || true
sleep 1
bandeja
sleep 1
depois=$(icone)
printf 'medidor_bandeja: icon %s before the tray restarted, %s after\n' "$antes" "${depois:-none}"
largo "$depois" || { echo "medidor_bandeja: the icon came back squeezed or not at all" >&2; falhou=1; }

if [[ -n $shots ]]; then
  command -v import >/dev/null || { echo "medidor_bandeja: import missing (imagemagick)" >&2; exit 1; }
  mkdir -p "$shots"
  largura=$(xdotool getdisplaygeometry | cut -d' ' -f1)
  import -window root -crop 180x24+$((largura - 180))+0 +repage "$shots/bandeja.png"
  convert "$shots/bandeja.png" -scale 300% "$shots/bandeja-3x.png"
  # A click on the icon opens the popup under it.
  janela=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1)
  eval "$(xdotool getwindowgeometry --shell "$janela")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
  sleep 1
  import -window root -crop 360x480+$((largura - 360))+0 +repage "$shots/popup-bandeja.png"
fi

# A tray that starts after the meter: a window first, then the icon.
kill "$pid" "$trayer_pid"; wait "$pid" "$trayer_pid" 2>/dev/null || true
medidor
sleep 7
janela=$(xdotool search --onlyvisible --name '^Varnel Medidor$' 2>/dev/null | head -1 || true)
bandeja
sleep 2
restou=$(xdotool search --onlyvisible --name '^Varnel Medidor$' 2>/dev/null | head -1 || true)
tardio=$(icone)
printf 'medidor_bandeja: tray started 7 s after the meter: window %s before it, %s after; icon %s\n' \
  "$([[ -n $janela ]] && echo shown || echo none)" "$([[ -n $restou ]] && echo shown || echo gone)" "${tardio:-none}"
[[ -n $janela && -z $restou ]] && largo "$tardio" ||
  { echo "medidor_bandeja: the late tray did not take the meter back" >&2; falhou=1; }

if [[ -n $shots ]]; then
  # A StatusNotifierItem host with its own watcher, on a bus of its own.
  kill "$pid" "$trayer_pid"; wait "$pid" "$trayer_pid" 2>/dev/null || true
  barramento=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 | head -2)
  bus_addr=$(sed -n 1p <<<"$barramento")
  pids+=("$(sed -n 2p <<<"$barramento")")
  DBUS_SESSION_BUS_ADDRESS=$bus_addr gtk-sni-tray-standalone -w --top --end -s 24 -c '#e4e4e4' \
    >"$work/sni.log" 2>&1 &
  pids+=($!)
  sleep 2
  medidor DBUS_SESSION_BUS_ADDRESS="$bus_addr"
  sleep 4
  import -window root -crop 180x24+$((largura - 180))+0 +repage "$shots/bandeja-sni.png"
  convert "$shots/bandeja-sni.png" -scale 300% "$shots/bandeja-sni-3x.png"
  echo "medidor_bandeja: screenshots in $shots"
fi
exit "${falhou:-0}"
