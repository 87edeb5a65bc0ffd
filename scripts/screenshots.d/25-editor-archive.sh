#!/usr/bin/env bash
# The rule editor on a web archive of the demo shop: the list of its pages
# to pick one from, and the list step's rule, edited, run over every page.
set -euo pipefail

work="$(mktemp -d)"
server=""
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cp "$BIN/ruleforge" "$BIN/libparsprobe.so" "$BIN/App.xml" "$BIN/trawlex.portable" "$work/"
cp -r "$BIN/Languages" "$BIN/Docs" "$work/"
mkdir -p "$work/Rules"
cp -r "$ROOT/examples/Rules/Demo" "$work/Rules/"
printf '[Editor]\r\nLeft=0\r\nTop=0\r\nWidth=1366\r\nHeight=860\r\n' >"$work/settings.ini"

# A run of the demo shop recorded, the shop gone again.
port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$ROOT/examples/demo-site" >/dev/null 2>&1 &
server=$!
for _ in $(seq 100); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/index.html')" 2>/dev/null && break
  sleep 0.1
done
"$BIN/trawlex-run" --rules "$ROOT/examples/Rules/Demo/Rules.ini" --url "http://127.0.0.1:$port/index.html" \
  --output "$work/out" --no-downloads --warc "$work/shop.warc.gz" >/dev/null
kill "$server"; server=""

"$work/ruleforge" &
app=$!
window="$(xdotool search --sync --onlyvisible --class ruleforge | head -1)"
xdotool windowfocus --sync "$window"
sleep 1
# The tree: Rules, Demo, Categories, Pages, Lists.
xdotool key --delay 80 Down Down Down Down Return
sleep 1

# Ctrl+Shift+O: the archive's file, then the list of its pages.
xdotool key ctrl+shift+o
sleep 1
xdotool type --delay 20 "$work/shop.warc.gz"
xdotool key Return
sleep 1
xdotool type --delay 60 "cups/page-"
sleep 0.5
shot editor-6-archive-pages
xdotool key Return
sleep 1

# Ctrl+F9: the rule over every page, against the saved one.
xdotool windowfocus --sync "$window"
xdotool key ctrl+F9
sleep 4
shot editor-7-all-pages
