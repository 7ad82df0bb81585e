#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks the layout: the
# programs with their data in PREFIX/lib/vellumdex, links in PREFIX/bin that
# find that folder, and the desktop files where desktops look for them.
# Usage: check_install.sh BUILD_DIR
set -euo pipefail
build="$1"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
prefix=/usr
root="$stage$prefix"

fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" >/dev/null

for program in vellumdex vellumdex-cli; do
    [ -x "$root/lib/vellumdex/$program" ] || fail "$program is not in lib/vellumdex"
    [ -L "$root/bin/$program" ] || fail "bin/$program is not a link"
    [ "$(readlink "$root/bin/$program")" = "../lib/vellumdex/$program" ] \
        || fail "bin/$program points to $(readlink "$root/bin/$program")"
done
for file in help.txt language/English.lng language/Svenska.lng language/alllngs.dat; do
    [ -f "$root/lib/vellumdex/$file" ] || fail "lib/vellumdex/$file is missing"
done
if find "$root/lib/vellumdex" -name CMakeLists.txt | grep -q .; then
    fail "build files were installed"
fi
for file in share/applications/vellumdex.desktop share/icons/hicolor/scalable/apps/vellumdex.svg \
            share/mime/packages/vellumdex.xml; do
    [ -f "$root/$file" ] || fail "$file is missing"
done

# Started through its link, the tool looks for its data in the program
# folder, not beside the link.
"$root/bin/vellumdex-cli" --version >/dev/null || fail "vellumdex-cli --version failed"
"$root/bin/vellumdex-cli" new "$stage/c.bup" >/dev/null
set +e
out="$("$root/bin/vellumdex-cli" export "$stage/c.bup" "$stage/list.htm" --filter '*' 2>&1)"
status=$?
set -e
case "$out" in *"$prefix/bin/Listdata"*) fail "templates looked for beside the link: $out" ;; esac
if [ "$status" -ne 0 ]; then
    case "$out" in *"$prefix/lib/vellumdex/Listdata"*) ;; *) fail "export: $out" ;; esac
fi

desktop-file-validate "$root/share/applications/vellumdex.desktop" || fail "desktop entry"
mime="$stage/mime"
mkdir -p "$mime/packages"
cp "$root/share/mime/packages/vellumdex.xml" "$mime/packages/"
update-mime-database "$mime" 2>/dev/null
[ -f "$mime/application/x-vellumdex-catalogue.xml" ] || fail "the MIME type does not register"
grep -q '\*\.bup' "$mime/globs2" || fail "the MIME type has no *.bup glob"
echo "install layout ok"
