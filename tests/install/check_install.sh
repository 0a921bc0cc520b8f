#!/usr/bin/env bash
# Installs the build into a staging folder and checks what a desktop expects
# of it, then builds the Debian package and checks its dependencies.
# usage: check_install.sh BUILD_FOLDER
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
id=io.github.vantorel4.vantorel4

cmake --install "$build" --prefix "$work/usr" >/dev/null
status=0
for f in bin/vantorel4 share/vantorel4/vantorel4.hlp \
    share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
    share/icons/hicolor/16x16/apps/$id.png share/icons/hicolor/32x32/apps/$id.png \
    share/icons/hicolor/scalable/apps/$id.svg; do
    [ -f "$work/usr/$f" ] || { echo "missing from the install: $f"; status=1; }
done
"$(dirname "$0")/check_runpath.sh" "$work/usr/bin/vantorel4" || status=1
desktop-file-validate "$work/usr/share/applications/$id.desktop" || status=1
appstreamcli validate --no-net "$work/usr/share/metainfo/$id.metainfo.xml" || status=1

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" >/dev/null)
deb="$(ls "$work"/vantorel4_*.deb)"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "package $(basename "$deb") depends on: $depends"
for p in libqt6widgets6 qt6-qpa-plugins fonts-liberation2; do
    grep -q "$p" <<<"$depends" || { echo "the package does not depend on $p"; status=1; }
done
# Its pictures are rendered when it is built.
! grep -q libqt6svg6 <<<"$depends" || { echo "the package depends on libqt6svg6"; status=1; }
contents="$(dpkg-deb -c "$deb")"
for f in ./usr/bin/vantorel4 ./usr/share/vantorel4/vantorel4.hlp ./usr/share/applications/$id.desktop; do
    grep -qF "$f" <<<"$contents" || { echo "the package holds no $f"; status=1; }
done
exit $status
