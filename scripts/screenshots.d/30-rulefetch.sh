#!/usr/bin/env bash
# rulefetch: the package list (default view and "Display All"), a download
# under way, a refused archive and the list after installing.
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
start_web "$web" 0.15
u="http://127.0.0.1:$WEB_PORT/packages"
cat >"$web/list.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<Packages><Items>
  <Item name="Demo" ver="3" title="Demo shop" url="$u/Demo.zip" desc="The demo site's categories, paged lists and product pages"/>
  <Item name="Shop" ver="2" title="Online shop" url="$u/Shop.zip" desc="Product names, prices and manuals of a web shop"/>
  <Item name="Weather" ver="2" title="" url="$u/Weather.zip" desc="Daily forecasts by city (update from version 1)"/>
  <Item name="Forum" ver="1" title="Forum threads" url="$u/Forum.zip" desc="Thread titles and posts of a message board"/>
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

# The archive with "../" is refused with a notice.
hint="$(wait_window "Hint")"
settle
shot 30-rulefetch-refused
keys "$hint" Return
settle 1.5
shot 30-rulefetch-done --window "Download Rules"

kill "$prog" 2>/dev/null || true
wait "$prog" 2>/dev/null || true
