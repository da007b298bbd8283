#!/usr/bin/env bash
# Builds the system and starts the browser shell JUX with the given
# arguments (switches such as -minimize, or a "veltmarkjux:" address).
#
#   --no-build   start what was built last, without building first
#
# With a screen (DISPLAY set) JUX opens its windows there. Without one it
# starts GTK's Broadway display server on a socket in the user's runtime
# folder and, in front of it, the Broadway gate (bin/JUXBroadwayGate) on
# 127.0.0.1, and prints the address to open in a web browser: it carries a
# random token, and the gate serves nothing without it and no WebSocket of
# another web site. Ctrl+C or SIGTERM ends JUX, the display server and the
# gate.
# VLK_BUILD_DIR names another build folder than build/default.
#
# When the user's settings name no portal (machine values "MainURL" and
# "PortalServer"), a demo runs: the local portal bin/veltmark-localportal
# starts on 127.0.0.1 (https, a certificate of its own) with --demo, and JUX
# gets settings of its own below ~/.local/share/veltmark-demo (the portal's
# address, the PDF printer as default printer, writing into its PDF
# folder), so the user's own settings are never touched. The portal ends
# with JUX; a portal a running demo started is used again.
set -euo pipefail
cd "$(dirname "$0")/.."

build=1
if [ "${1:-}" = "--no-build" ]; then
  build=0
  shift
fi
build_dir="${VLK_BUILD_DIR:-build/default}"
if [ "$build" = 1 ]; then
  if [ -n "${VLK_BUILD_DIR:-}" ]; then
    cmake --build "$build_dir" -j "$(nproc)"
  else
    cmake --preset default >/dev/null
    cmake --build --preset default -j "$(nproc)"
  fi
fi
program="$build_dir/bin/JUX"
if [ ! -x "$program" ]; then
  echo "run.sh: $program is missing; run without --no-build first" >&2
  exit 1
fi

# ---- the local portal of a demo
portal=""
stop_portal() {
  if [ -n "$portal" ]; then
    kill -TERM "$portal" 2>/dev/null || true
    wait "$portal" 2>/dev/null || true
    portal=""
  fi
}
# Answers 0 once something accepts connections on 127.0.0.1:$1.
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

localportal="$build_dir/bin/veltmark-localportal"
if [ -x "$localportal" ] && ! configured=$("$localportal" --configured); then
  demo="${XDG_DATA_HOME:-$HOME/.local/share}/veltmark-demo"
  address=$(VLK_SETTINGS_ROOT="$demo/settings" "$localportal" --configured || true)
  certificate="$demo/portal/certificate.pem"
  port=${address#https://127.0.0.1:}
  port=${port%%/*}
  if [ -n "$address" ] && [ -f "$certificate" ] && [ "$port" != "$address" ] && listening "$port"; then
    echo "The demo's local portal runs already: $address"
  else
    started=$(mktemp)
    "$localportal" --demo "$demo" >"$started" &
    portal=$!
    # Whatever ends this script before JUX runs ends the portal too.
    trap stop_portal EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    # Its address and certificate, once it listens.
    for _ in $(seq 1 300); do
      [ "$(wc -l <"$started")" -ge 2 ] && break
      kill -0 "$portal" 2>/dev/null || break
      sleep 0.1
    done
    address=$(sed -n 1p "$started")
    certificate=$(sed -n 2p "$started")
    rm -f "$started"
    if [ -z "$certificate" ]; then
      echo "run.sh: the local portal did not start" >&2
      stop_portal
      exit 1
    fi
    echo "The demo's local portal: $address (user \"demo\", password \"demo\")"
  fi
  echo "Printed labels go to the PDF printer, into $demo/PDF"
  export VLK_SETTINGS_ROOT="$demo/settings" VLK_NET_CA_FILE="$certificate"
fi

if [ -n "${DISPLAY:-}" ]; then
  if [ -z "$portal" ]; then
    exec "$program" "$@"
  fi
  # JUX as a child, so that the portal ends with it; a signal reaches JUX
  # (the terminal's Ctrl+C reaches the whole group anyway).
  "$program" "$@" &
  jux=$!
  trap 'kill -TERM "$jux" 2>/dev/null || true' INT TERM
  status=0
  while true; do
    wait "$jux" && status=0 || status=$?
    kill -0 "$jux" 2>/dev/null || break
  done
  stop_portal
  exit "$status"
fi

if ! command -v broadwayd >/dev/null; then
  echo "run.sh: no DISPLAY and no broadwayd (package libgtk-3-bin)" >&2
  exit 1
fi
gate_program="$(dirname "$program")/JUXBroadwayGate"
if [ ! -x "$gate_program" ]; then
  echo "run.sh: $gate_program is missing; run without --no-build first" >&2
  exit 1
fi

# The display server listens only on a socket in the user's runtime folder
# (the program's: VLK_RUNTIME_DIR, else XDG_RUNTIME_DIR/veltmark, else
# ~/.cache/veltmark/run), in a folder only the user may enter.
if [ -n "${VLK_RUNTIME_DIR:-}" ]; then
  runtime=$VLK_RUNTIME_DIR
elif [ -n "${XDG_RUNTIME_DIR:-}" ]; then
  runtime=$XDG_RUNTIME_DIR/veltmark
else
  runtime=$HOME/.cache/veltmark/run
fi
folder=$runtime/broadway
(umask 077 && mkdir -p "$folder")
if [ -L "$folder" ] || [ ! -d "$folder" ] || [ ! -O "$folder" ]; then
  echo "run.sh: $folder is no folder of this user's" >&2
  exit 1
fi
chmod 700 "$folder"
socket=$folder/web.sock

broadway=""
gate=""
jux=""
# JUX first, given three seconds to close its windows while the display
# server still answers; then the display server and the gate.
stop() {
  trap - INT TERM EXIT
  if [ -n "$jux" ]; then
    kill -TERM "$jux" 2>/dev/null || true
    for _ in $(seq 1 30); do
      kill -0 "$jux" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$jux" 2>/dev/null || true
    wait "$jux" 2>/dev/null || true
  fi
  if [ -n "$broadway" ]; then
    kill -TERM "$broadway" 2>/dev/null || true
    wait "$broadway" 2>/dev/null || true
    rm -f "$socket"
  fi
  if [ -n "$gate" ]; then
    kill -TERM "$gate" 2>/dev/null || true
    wait "$gate" 2>/dev/null || true
  fi
  stop_portal
}
trap 'stop; exit 130' INT
trap 'stop; exit 143' TERM
trap stop EXIT

# The gate is the only TCP listener, on 127.0.0.1: it serves only requests
# with its random token (in the address it prints, then in a cookie) and
# only WebSockets from that address, so no other web site can reach the
# display. It prints the address first; it ends with status 3 when a display
# server of this user already listens on the socket (another run.sh).
exec {gate_out}< <(exec "$gate_program" "$socket")
gate=$!
address=""
read -r -t 20 -u "$gate_out" address || true
exec {gate_out}<&-
if [ -z "$address" ]; then
  status=0
  wait "$gate" 2>/dev/null || status=$?
  gate=""
  if [ "$status" = 3 ]; then
    # JUX runs already in a web browser: this start hands its command line
    # over to it and ends.
    echo "run.sh: JUX already runs in a web browser (another run.sh started it); handing the command line over" >&2
    VLK_HEADLESS=1 "$program" "$@"
    exit
  fi
  echo "run.sh: the Broadway gate did not start" >&2
  exit 1
fi

# A display number whose client socket is free (broadwayd ends at once when
# another server holds it).
number=""
for candidate in $(seq 1 99); do
  rm -f "$socket"
  broadwayd --unixsocket "$socket" ":$candidate" >/dev/null 2>&1 &
  broadway=$!
  for _ in $(seq 1 100); do
    if ! kill -0 "$broadway" 2>/dev/null; then break; fi
    if [ -S "$socket" ]; then
      # It listens for the browser first, then for its clients.
      sleep 0.1
      kill -0 "$broadway" 2>/dev/null && number=$candidate
      break
    fi
    sleep 0.05
  done
  [ -n "$number" ] && break
  kill -TERM "$broadway" 2>/dev/null || true
  wait "$broadway" 2>/dev/null || true
  broadway=""
done
if [ -z "$number" ]; then
  echo "run.sh: no free Broadway display between :1 and :99" >&2
  exit 1
fi

echo "JUX runs in a web browser: open $address"
echo "(the address carries a random key; keep it to yourself: whoever opens it sees and drives the program)"
# JUX ends the display server as its last step (VLK_DISPLAY_SERVER_PID):
# broadwayd aborts when its clients (JUX and the browser's web processes)
# vanish while it still writes to them.
GDK_BACKEND=broadway BROADWAY_DISPLAY=":$number" VLK_DISPLAY_SERVER_PID="$broadway" "$program" "$@" &
jux=$!
# wait returns early when a signal arrives, so the traps run at once.
status=0
wait "$jux" || status=$?
jux=""
exit "$status"
