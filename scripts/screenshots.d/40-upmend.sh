#!/usr/bin/env bash
# upmend: a download under way, the same stopped, an archive refused for
# lack of proof, the wait for the main program and the message after a
# verified upgrade.
set -euo pipefail
source "$ROOT/scripts/screenshots.d/companions.inc"

app="$(companion_dir upmend)"
web="$(mktemp -d)"
trap 'kill "${prog:-}" "${main:-}" "${WEB_PID:-}" 2>/dev/null || true; rm -rf "$app" "$web"' EXIT

printf 'old program\n' >"$app/trawlex"
zipfile "$web/new.zip" "trawlex=new program" "Readme.txt=*600000" \
  "Languages/English.en=$(cat "$BIN/Languages/English.en")"
(cd "$web" && sha256sum new.zip >new.zip.sha256)
cp "$web/new.zip" "$web/unsigned.zip"
start_web "$web" 0.05

# 1. Under way (a slow server).
"$app/upmend" "http://127.0.0.1:$WEB_PORT/new.zip" &
prog=$!
wait_window "Auto upgrade" >/dev/null
settle 2.5
shot 40-upmend-downloading --window "Auto upgrade"
# Stop: the log says so.
win="$(wait_window "Auto upgrade")"
xdotool mousemove --window "$win" 415 22 click 1
settle
shot 40-upmend-stopped --window "Auto upgrade"
kill "$prog"; wait "$prog" 2>/dev/null || true

# 2. Plain HTTP without a published checksum: refused, the old files stay.
"$app/upmend" "http://127.0.0.1:$WEB_PORT/unsigned.zip" &
prog=$!
wait_window "Auto upgrade" >/dev/null
settle 8
shot 40-upmend-refused --window "Auto upgrade"
kill "$prog"; wait "$prog" 2>/dev/null || true

# 3. With a matching checksum while the main program still runs: the
# helper waits for it; once it ends, the message that the upgrade is complete.
rm -f "$app/trawlex"
cp "$(command -v sleep)" "$app/trawlex"
"$app/trawlex" 120 &
main=$!
"$app/upmend" "http://127.0.0.1:$WEB_PORT/new.zip" &
prog=$!
wait_window "Auto upgrade" >/dev/null
settle 8
shot 40-upmend-waiting --window "Auto upgrade"
kill "$main"; wait "$main" 2>/dev/null || true
for _ in $(seq 300); do
  [ "$(xdotool search --onlyvisible --name "Auto upgrade" 2>/dev/null | wc -l)" -ge 2 ] && break
  sleep 0.1
done
settle
shot 40-upmend-done
kill "$prog" 2>/dev/null || true
wait "$prog" 2>/dev/null || true
