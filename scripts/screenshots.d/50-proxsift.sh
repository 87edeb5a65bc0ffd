#!/usr/bin/env bash
# proxsift: the proxy list, a run under way, the available and error lists
# after it, the text page addresses are harvested from, and the list after
# harvesting them.
set -euo pipefail
source "$ROOT/scripts/screenshots.d/companions.inc"

app="$(companion_dir proxsift)"
web="$(mktemp -d)"
trap 'kill "${prog:-}" "${WEB_PID:-}" "${socks:-}" "${silent:-}" 2>/dev/null || true; rm -rf "$app" "$web"' EXIT

echo '<html>test page</html>' >"$web/index.html"
start_web "$web"                       # also answers as a proxy
socks_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
dead_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
microsocks -i 127.0.0.1 -p "$socks_port" >/dev/null 2>&1 &
socks=$!
# A proxy that accepts and never answers: the run waits for its time-out.
silent_file="$web/silent.port"
python3 -c '
import socket, sys
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(8)
open(sys.argv[1], "w").write(str(s.getsockname()[1]))
held = []
while True: held.append(s.accept()[0])
' "$silent_file" &
silent=$!
for _ in $(seq 100); do [ -s "$silent_file" ] && break; sleep 0.05; done
silent_port="$(cat "$silent_file")"

cat >"$app/settings.ini" <<INI
[Default]
ProxyURL=http://127.0.0.1:$WEB_PORT/index.html
ReadTimeOut=3000
ConnectTimeOut=3000
INI
cat >"$app/ProxyList.txt" <<LIST
127.0.0.1:$WEB_PORT
socks5://127.0.0.1:$socks_port
127.0.0.1:$dead_port
127.0.0.1:$silent_port

127.0.0.1:$WEB_PORT:alice:s3cret:1
LIST
cat >"$app/ProxyText.txt" <<TEXT
Free proxy list - updated hourly
IP address      Port   Country   Anonymity
203.0.113.17    8080   NL        elite
198.51.100.4    3128   US        anonymous
Proxy 192.0.2.55 port 80 (HTTP), user demo / password demo
TEXT

"$app/proxsift" &
prog=$!
win="$(wait_window "Proxy Test")"
settle 1
shot 50-proxsift-list --window "Proxy Test"

keys "$win" Tab space                  # Start
settle 1.5
shot 50-proxsift-running --window "Proxy Test"
settle 4
keys "$win" Tab Tab Right              # Available List
settle
shot 50-proxsift-available --window "Proxy Test"
keys "$win" Right                      # Error List
settle
shot 50-proxsift-errors --window "Proxy Test"
keys "$win" Right                      # Proxy List Text
settle
shot 50-proxsift-text --window "Proxy Test"
# Extract From Text: the addresses join the proxy list, the window says how many.
xdotool mousemove --window "$win" 480 51 click 1
settle
shot 50-proxsift-extracted --window "Proxy Test"

kill "$prog" 2>/dev/null || true
wait "$prog" 2>/dev/null || true
