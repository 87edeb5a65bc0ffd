#!/usr/bin/env bash
# The rule editor with the demo package: the package open, a demo page
# loaded, the report of a rule test, and the "why not fired" view.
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

# A program folder of its own: the editor, its library and files, and the
# demo package under Rules.
cp "$BIN/ruleforge" "$BIN/libparsprobe.so" "$BIN/App.xml" "$BIN/trawlex.portable" "$work/"
cp -r "$BIN/Languages" "$BIN/Docs" "$work/"
mkdir -p "$work/Rules"
cp -r "$BIN/Rules/Docs" "$work/Rules/"
cp -r "$ROOT/examples/Rules/Demo" "$work/Rules/"

# Places in the window (1366x860): the tabs of the lower area, the price
# in the rendered item page.
tabs_y=600
records_x=436
page_x=499
price_x=330
price_y=754

# The demo shop on 127.0.0.1.
port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$ROOT/examples/demo-site" >/dev/null 2>&1 &
server=$!
for _ in $(seq 100); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/index.html')" 2>/dev/null && break
  sleep 0.1
done
printf '[Editor]\r\nLastUrl=http://127.0.0.1:%s/item/teapots-0003.html\r\nLeft=0\r\nTop=0\r\nWidth=1366\r\nHeight=860\r\n' \
  "$port" >"$work/settings.ini"

"$work/ruleforge" &
app=$!
window="$(xdotool search --sync --onlyvisible --pid "$app" --name . | head -1)"
title="$(xdotool getwindowname "$window")"
xdotool windowfocus --sync "$window"
sleep 1

# The tree has the focus: Rules, Demo, Categories, Pages, Lists, Products.
xdotool key --delay 80 Down Down Down Down Down Down Return
sleep 1
shot editor-1-package --window "$title"

# F6: the address (the last one used); Enter loads it.
xdotool key --delay 80 F6 Return
sleep 2
shot editor-2-page --window "$title"

# F9: Test Rule.
xdotool key F9
sleep 2
shot editor-3-test --window "$title"

# Shift+F9: why the rule did (not) fire at the caret's token; then the
# token with the price.
xdotool key shift+F9
sleep 1
xdotool type --delay 60 "Price:"
xdotool key Return
sleep 2
shot editor-4-why --window "$title"

# Find and replace in the rule file: a click into the rule's text, Ctrl+R.
xdotool mousemove --sync 640 220 click 1
sleep 0.5
xdotool key ctrl+r
xdotool search --sync --onlyvisible --name "^Replace$" >/dev/null
xdotool type --delay 40 "href"
xdotool key Tab
xdotool type --delay 40 "src"
sleep 0.5
shot editor-5-replace
xdotool key Escape

# The records of the rule as typed: the Records tab beside the log.
xdotool mousemove --sync "$records_x" "$tabs_y" click 1
sleep 2
shot editor-6-records --window "$title"

# Check Rules (Ctrl+F9): the package's problems, each a link to its line.
xdotool key ctrl+F9
sleep 1
shot editor-7-problems --window "$title"

# The page as a browser shows it: a click on the price offers conditions.
xdotool mousemove --sync "$page_x" "$tabs_y" click 1
sleep 4
xdotool mousemove --sync "$price_x" "$price_y" click 1
sleep 2
shot editor-8-page --window "$title"

# A typo in the rule ("Text=productx"): nothing is found, and the records
# view says which condition came closest.
xdotool mousemove --sync 600 257 click 1
xdotool key End
xdotool type --delay 60 "x"
sleep 1
xdotool mousemove --sync "$records_x" "$tabs_y" click 1
sleep 2
shot editor-9-misses --window "$title"
