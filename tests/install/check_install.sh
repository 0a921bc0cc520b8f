#!/usr/bin/env bash
# Installs the build into a staging folder and checks what a desktop expects
# of it, Open With included; then builds the Debian package and checks its
# contents, its dependencies and lintian's verdict.
# usage: check_install.sh BUILD_FOLDER SOURCE_FOLDER APP_ID MIME_TYPE
set -euo pipefail
build="$1" source="$2" id="$3" mime="$4"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
stage="$work/usr"
status=0
fail() { echo "$*"; status=1; }

installed=(bin/vantorel4 share/vantorel4/vantorel4.hlp
    bin/vantorel4-cli share/man/man1/vantorel4-cli.1.gz share/bash-completion/completions/vantorel4-cli
    share/applications/$id.desktop share/metainfo/$id.metainfo.xml share/mime/packages/$id.xml
    share/man/man1/vantorel4.1.gz share/doc/vantorel4/copyright share/doc/vantorel4/changelog.gz
    share/icons/hicolor/scalable/apps/$id.svg)
icon_sizes=(16 24 32 48 64 128 256)
for size in "${icon_sizes[@]}"; do
    installed+=(share/icons/hicolor/${size}x$size/apps/$id.png)
done

cmake --install "$build" --prefix "$stage" >/dev/null
for f in "${installed[@]}"; do
    [ -f "$stage/$f" ] || fail "missing from the install: $f"
done
"$(dirname "$0")/check_runpath.sh" "$stage/bin/vantorel4" || status=1
desktop-file-validate "$stage/share/applications/$id.desktop" || status=1
appstreamcli validate --no-net "$stage/share/metainfo/$id.metainfo.xml" || status=1
grep -qx "Exec=vantorel4 %f" "$stage/share/applications/$id.desktop" ||
    fail "the desktop entry does not hand the program the file it opens"
grep -qx "StartupWMClass=vantorel4" "$stage/share/applications/$id.desktop" ||
    fail "the desktop entry does not name the program's window class, vantorel4"
# Each icon is as large as its folder says.
for size in "${icon_sizes[@]}"; do
    icon="$stage/share/icons/hicolor/${size}x$size/apps/$id.png"
    file -b "$icon" | grep -q "^PNG image data, $size x $size," || fail "$icon is not $size pixels square: $(file -b "$icon")"
done
/usr/bin/python3 "$(dirname "$0")/check_copyright.py" "$source/debian/copyright" "$source/LICENSE" || status=1

# Open With, as a desktop sees the staging install once its databases are
# made: aircraft files get the project's type in any letter case, other
# files do not, and the desktop entry is the application for that type.
update-mime-database "$stage/share/mime"
update-desktop-database -q "$stage/share/applications"
mkdir "$work/files" "$work/data" "$work/config"
"$build/samples/make_samples" "$work/files" >/dev/null
sample="$(find "$work/files" -name '*.AIR' -print -quit)"
desktop=(env LC_ALL=C PATH="$stage/bin:$PATH" XDG_DATA_DIRS="$stage/share:/usr/share"
    XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config")
declare -A aircraft=([X.AIR]=yes [y.air]=yes [Z.Air]=yes [X.AIR.orig]=no [X.AIRS]=no)
for name in "${!aircraft[@]}"; do
    cp "$sample" "$work/files/$name"
    type="$("${desktop[@]}" gio info -a standard::content-type "$work/files/$name" |
        sed -n 's/^ *standard::content-type: //p')"
    if [ "${aircraft[$name]}" = yes ]; then
        [ "$type" = "$mime" ] || fail "$name has the type \"$type\", not $mime"
    else
        [ "$type" != "$mime" ] || fail "$name has the type $mime, though it is no aircraft file"
    fi
done
applications="$("${desktop[@]}" gio mime "$mime")"
grep -qx "Default application for .*: $id.desktop" <<<"$applications" ||
    fail "$id.desktop is not the application for $mime: $applications"

# A restrictive umask must not leak into the package's permissions.
(cd "$work" && umask 0077 && cpack -G DEB --config "$build/CPackConfig.cmake" >/dev/null)
deb="$(ls "$work"/vantorel4_*.deb)"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "package $(basename "$deb") depends on: $depends"
for p in libqt6widgets6 fonts-liberation2; do
    grep -qw "$p" <<<"$depends" || fail "the package does not depend on $p"
done
grep -qw qt6-qpa-plugins <<<"$depends" && fail "the package depends on qt6-qpa-plugins, which it does not use"
grep -qw qt6-wayland <<<"$(dpkg-deb -f "$deb" Recommends)" || fail "the package does not recommend qt6-wayland"
# Its pictures are rendered when it is built.
grep -qw libqt6svg6 <<<"$depends" && fail "the package depends on libqt6svg6"
contents="$(dpkg-deb -c "$deb")"
for f in "${installed[@]}"; do
    grep -qF " ./usr/$f" <<<"$contents" || fail "the package holds no /usr/$f"
done
changelog="$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)"
[ "$changelog" = "$(dpkg-deb -f "$deb" Version)" ] ||
    fail "debian/changelog is at version $changelog, the package at $(dpkg-deb -f "$deb" Version)"

# lintian's errors and warnings all count; its notes do not.
report="$(lintian --fail-on error,warning "$deb" 2>"$work/lintian.err")" ||
    fail "lintian failed on the package: $(cat "$work/lintian.err")"
[ -n "$report" ] && echo "$report"
grep -qE '^[EW]: ' <<<"$report" && fail "lintian reports errors or warnings"
exit $status
