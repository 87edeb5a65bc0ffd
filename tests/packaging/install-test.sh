#!/usr/bin/env bash
# The package on this machine: builds it (scripts/package), installs it with
# apt-get, uses it as an ordinary user against the demo shop on 127.0.0.1,
# checks where every file went, the manual page, the menu entries, the
# AppStream data, the project file type and a start of the window under
# Xvfb, and purges it again. Needs root (exit 77: skipped otherwise).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="${TRAWLEX_BUILD_DIR:-$root/build}"
user=trawlex-install-test

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: the install test installs a package and adds a user; run it as root"
  exit 77
fi
if dpkg-query -W -f='${Status}' trawlex 2>/dev/null | grep -q "install ok installed" \
   && [ ! -e /var/lib/trawlex-install-test ]; then
  echo "SKIP: a trawlex package is installed already; this test would replace and purge it"
  exit 77
fi

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $*"; }

work="$(mktemp -d /tmp/trawlex-install-test.XXXXXX)"
chmod 755 "$work"
server=""
made_user=0
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  apt-get -o DPkg::Lock::Timeout=600 purge -y -qq trawlex >/dev/null 2>&1 || true
  rm -f /var/lib/trawlex-install-test
  if [ "$made_user" = 1 ]; then userdel -r "$user" >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

step "package"
TRAWLEX_JOBS="${TRAWLEX_JOBS:-3}" "$root/scripts/package" > "$work/package.log" 2>&1 || { cat "$work/package.log"; fail "scripts/package"; }
grep -E '^(package|Depends):' "$work/package.log"
deb="$(ls "$out"/trawlex_*.deb)"

step "install"
touch /var/lib/trawlex-install-test
export DEBIAN_FRONTEND=noninteractive
apt-get -o DPkg::Lock::Timeout=600 install -y -qq "$deb" > "$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install"; }
for f in /usr/bin/trawlex /usr/bin/trawlex-run /usr/bin/ruleforge /usr/bin/rulefetch /usr/bin/proxsift \
         /usr/libexec/trawlex/upmend /usr/share/trawlex/App.xml /usr/share/trawlex/Languages/English.en; do
  [ -e "$f" ] || fail "$f not installed"
done
ls /usr/lib/*/trawlex/libparsprobe.so /usr/lib/*/trawlex/plugins/Textsmith.so >/dev/null || fail "libraries not installed"
[ ! -e /usr/bin/trawlex.portable ] || fail "the portable marker was installed"

if ! id "$user" >/dev/null 2>&1; then
  useradd -m -s /bin/bash "$user"
  made_user=1
fi
home="$(getent passwd "$user" | cut -d: -f6)"
# A user left by an earlier run keeps its home: start from an empty one.
rm -rf "$home/.config/trawlex" "$home/.local/share/trawlex" "$home/Downloads" "$home/jobs"
as_user() { runuser -u "$user" -- env -i HOME="$home" USER="$user" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"; }

step "--version"
programs="trawlex ruleforge rulefetch proxsift"
# The runner's own front end adds it to its option table.
if as_user trawlex-run --help 2>&1 | grep -q -- "--version"; then programs="$programs trawlex-run"
else echo "  (trawlex-run has no --version yet)"; fi
for program in $programs; do
  as_user "$program" --version | grep -q "[0-9]\.[0-9]" || fail "$program --version"
done

step "the demo shop"
port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
python3 -m http.server --bind 127.0.0.1 --directory "$root/examples/demo-site" "$port" >/dev/null 2>&1 &
server=$!
for _ in $(seq 50); do curl -fs "http://127.0.0.1:$port/index.html" >/dev/null && break; sleep 0.1; done
# A rule package of the user's, as rulefetch or ruleforge would put it there.
as_user mkdir -p "$home/.local/share/trawlex/Rules"
cp -r "$root/examples/Rules/Demo" "$home/.local/share/trawlex/Rules/"
chown -R "$user:" "$home/.local/share/trawlex"
as_user trawlex-run --list-rules > "$work/list.txt" || { cat "$work/list.txt"; fail "--list-rules"; }
grep -q "Demo Shop" "$work/list.txt" || { cat "$work/list.txt"; fail "the user's rule package is not listed"; }

step "trawlex-run as $user"
as_user mkdir -p "$home/jobs"
(cd "$home" && as_user trawlex-run --project "$home/jobs/demo.trwx" \
   --rules "$home/.local/share/trawlex/Rules/Demo/Rules.ini" \
   --url "http://127.0.0.1:$port/index.html") > "$work/run.txt" 2>&1 \
  || { cat "$work/run.txt"; fail "trawlex-run"; }
# A new project's output folder (named after it) lies below the default
# OutputPath, which an installed copy keeps below the XDG download folder.
output="$home/Downloads/Trawlex/Output/demo"
[ -s "$output/products.csv" ] || { cat "$work/run.txt"; ls -aR "$home"; fail "no products.csv in $output"; }
ls "$output"/*-manual.txt >/dev/null 2>&1 || { ls -R "$output"; fail "no manuals downloaded into $output"; }

step "the window under Xvfb"
as_user xvfb-run -a sh -c 'trawlex & pid=$!; sleep 4; kill -0 $pid || exit 3; kill -TERM $pid; wait $pid' \
  > "$work/gui.txt" 2>&1 || { cat "$work/gui.txt"; fail "trawlex did not start and end cleanly"; }
[ -s "$home/.config/trawlex/settings.ini" ] || { ls -aR "$home"; fail "no settings.ini in ~/.config/trawlex"; }

step "upgrade helper"
as_user timeout 5 env QT_QPA_PLATFORM=offscreen /usr/libexec/trawlex/upmend "https://127.0.0.1:1/new.zip" \
  > "$work/upmend.txt" 2>&1 || true
grep -q "package manager" "$work/upmend.txt" || { cat "$work/upmend.txt"; fail "upmend did not refuse"; }

step "where the files went"
# Everything the user's programs wrote lies in the XDG folders (and the
# job's own folder; the desktop's session bus and caches keep their own);
# nothing of theirs anywhere else.
strays="$(find "$home" -xdev -type f -newer /var/lib/trawlex-install-test \
  | grep -v -E "^$home/(\.config/trawlex|\.local/share/trawlex|Downloads/Trawlex|jobs|\.dbus|\.cache)/" || true)"
[ -z "$strays" ] || fail "files outside the XDG folders: $strays"
others="$(find /usr /etc /var /opt -xdev -user "$user" 2>/dev/null || true)"
[ -z "$others" ] || fail "files of $user outside its home: $others"
find "$home/.config/trawlex" "$home/.local/share/trawlex" "$home/Downloads/Trawlex" "$home/jobs" -type f \
  | sed "s|^$home/|  ~/|" | sort | grep -v '/Rules/Demo/'

step "manual page, completion, menu entries, AppStream, file type"
if [ -e /usr/share/man/man1/trawlex-run.1.gz ]; then
  man -P cat trawlex-run 2>/dev/null | grep -q -- "--check-rules" || fail "man trawlex-run"
  for page in trawlex ruleforge rulefetch proxsift; do man -P cat "$page" >/dev/null 2>&1 || fail "man $page"; done
else
  # A minimal image may tell dpkg to leave manual pages out: read the one
  # the package holds.
  grep -rqs 'path-exclude.*/usr/share/man' /etc/dpkg/dpkg.cfg.d/ || fail "the manual page was not installed"
  echo "  (dpkg leaves manual pages out here; reading the package's)"
  mkdir -p "$work/deb" && dpkg-deb -x "$deb" "$work/deb"
  man -l -P cat "$work/deb/usr/share/man/man1/trawlex-run.1.gz" | grep -q -- "--check-rules" || fail "man trawlex-run"
fi
got="$(bash -c 'source /usr/share/bash-completion/completions/trawlex-run
  COMP_WORDS=(trawlex-run --proj); COMP_CWORD=1; _trawlex_run; echo "${COMPREPLY[*]}"')"
[ "$got" = "--project" ] || fail "completion of --proj gave '$got'"
for entry in trawlex ruleforge rulefetch proxsift; do
  desktop-file-validate "/usr/share/applications/$entry.desktop" || fail "desktop-file-validate $entry.desktop"
  for size in 16x16 48x48 256x256 scalable; do
    ls "/usr/share/icons/hicolor/$size/apps/$entry".* >/dev/null || fail "no $size icon of $entry"
  done
done
appstreamcli validate --no-net /usr/share/metainfo/*.metainfo.xml || fail "appstreamcli validate"
grep -q 'trwx.*x-trawlex-project+xml\|x-trawlex-project+xml.*trwx' /usr/share/mime/globs2 \
  || fail "the MIME database does not know .trwx (no trigger?)"
grep -q 'application/x-trawlex-project=.*trawlex.desktop' /usr/share/applications/mimeinfo.cache \
  || fail "the desktop database does not open projects with trawlex (no trigger?)"

step "purge"
apt-get -o DPkg::Lock::Timeout=600 purge -y -qq trawlex > "$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "purge"; }
[ ! -e /usr/bin/trawlex ] && [ ! -e /usr/share/trawlex ] || fail "files left after the purge"
grep -q 'trawlex' /usr/share/mime/globs2 && fail "the MIME database still knows the project types"
echo "install test: passed"
