#!/usr/bin/env bash
# Builds the system and starts the browser shell JUX with the given
# arguments (switches such as -minimize, or a "veltmarkjux:" address).
#
#   --no-build   start what was built last, without building first
#
# With a screen (DISPLAY set) JUX opens its windows there. Without one it
# starts GTK's Broadway display server on 127.0.0.1 only and prints the
# address to open in a web browser; Ctrl+C or SIGTERM ends both. The
# display server has no password: every user of this machine can reach it.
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

broadway=""
jux=""
# JUX first, given three seconds to close its windows while the display
# server still answers; then the display server.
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
  fi
  stop_portal
}
trap 'stop; exit 130' INT
trap 'stop; exit 143' TERM
trap stop EXIT

# A display number whose web port (8080 + number, broadwayd's rule) is free
# and which broadwayd accepts; a number another server holds makes it end.
number=""
for candidate in $(seq 1 99); do
  port=$((8080 + candidate))
  listening "$port" && continue
  broadwayd --address 127.0.0.1 --port "$port" ":$candidate" >/dev/null 2>&1 &
  broadway=$!
  for _ in $(seq 1 100); do
    if ! kill -0 "$broadway" 2>/dev/null; then break; fi
    if listening "$port"; then number=$candidate; break; fi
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

echo "JUX runs in a web browser: open http://127.0.0.1:$port/"
echo "(the display server asks for no password: anyone who may log in to this machine can open it)"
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
