#!/usr/bin/env bash
# rulefetch: the package list (default view and "Display All"), a download
# under way, the one summary of the refused archives (a "../" entry, a zip
# bomb), the list after installing, and a list that is no list.
set -euo pipefail
source "$ROOT/scripts/screenshots.d/companions.inc"

app="$(companion_dir rulefetch)"
web="$(mktemp -d)"
trap 'kill "${prog:-}" "${WEB_PID:-}" 2>/dev/null || true; rm -rf "$app" "$web"' EXIT

mkdir -p "$app/Rules/Demo" "$app/Rules/Weather" "$web/packages"
printf '[Options]\nVer=3\n' >"$app/Rules/Demo/Rules.ini"
printf '[Options]\nVer=1\n' >"$app/Rules/Weather/Rules.ini"
zipfile "$web/packages/Shop.zip" "Shop/Rules.ini=[Options]
Ver=2
" "Shop/List.ini=[Rule]
" "Shop/Notes.txt=*120000"
zipfile "$web/packages/Weather.zip" "Weather/Rules.ini=[Options]
Ver=2
"
zipfile "$web/packages/Forum.zip" "Forum/Rules.ini=[Options]
Ver=1
" "Forum/Notes.txt=*360000" "../escape.txt=refused"
# 1 GB of zeros in a small archive: refused before anything is written.
python3 - "$web/packages/Bomb.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("Bomb/Rules.ini", "[Options]\nVer=1\n")
    with z.open("Bomb/zeros.ini", "w", force_zip64=True) as f:
        block = bytes(1 << 20)
        for _ in range(1024):
            f.write(block)
PY
start_web "$web" 0.15
u="http://127.0.0.1:$WEB_PORT/packages"
cat >"$web/list.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<Packages><Items>
  <Item name="Demo" ver="3" title="Demo shop" url="$u/Demo.zip" desc="The demo site's categories, paged lists and product pages"/>
  <Item name="Shop" ver="2" title="Online shop" url="$u/Shop.zip" desc="Product names, prices and manuals of a web shop"/>
  <Item name="Weather" ver="2" title="" url="$u/Weather.zip" desc="Daily forecasts by city (update from version 1)"/>
  <Item name="Forum" ver="1" title="Forum threads" url="$u/Forum.zip" desc="Thread titles and posts of a message board"/>
  <Item name="Bomb" ver="1" title="Too good to be true" url="$u/Bomb.zip" desc="A 1 MB archive that unpacks to 1 GB"/>
  <Item name="Gone" ver="1" title="Moved away" url="$u/Gone.zip" desc="Its archive answers 404"/>
</Items></Packages>
XML

"$app/rulefetch" "http://127.0.0.1:$WEB_PORT/list.xml" &
prog=$!
win="$(wait_window "Download Rules")"
settle 2
shot 30-rulefetch-list --window "Download Rules"

keys "$win" Tab space          # "Display All"
settle
shot 30-rulefetch-all --window "Download Rules"
keys "$win" space              # back to the default view
settle

keys "$win" Tab space          # "Download"
settle 1.2
shot 30-rulefetch-downloading --window "Download Rules"

# The refused and failed packages in one notice at the end of the run.
hint="$(timeout 60 xdotool search --sync --onlyvisible --name "Hint" | head -1)"
settle
shot 30-rulefetch-refused
keys "$hint" Return
settle 1.5
shot 30-rulefetch-done --window "Download Rules"

kill "$prog" 2>/dev/null || true
wait "$prog" 2>/dev/null || true

# A list that is not a package list says so.
printf '<html><body>Moved</body></html>' >"$web/list.xml"
"$app/rulefetch" "http://127.0.0.1:$WEB_PORT/list.xml" &
prog=$!
wait_window "Download Rules" >/dev/null
# The notice carries the window's title: wait until two windows have it.
for _ in $(seq 100); do
  [ "$(xdotool search --onlyvisible --name "Download Rules" 2>/dev/null | wc -l)" -ge 2 ] && break
  sleep 0.1
done
settle
shot 30-rulefetch-malformed
kill "$prog" 2>/dev/null || true
wait "$prog" 2>/dev/null || true
