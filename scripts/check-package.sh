#!/usr/bin/env bash
# Checks a built Debian package: its control data (dependencies derived from
# the linked libraries), that it carries the executable, the desktop entry,
# the icons, the help topics and the example function, and that the desktop
# entry and the AppStream metainfo validate.
#   scripts/check-package.sh PACKAGE.deb
set -euo pipefail
deb=$1
fail() { echo "check-package: $*" >&2; exit 1; }

info=$(dpkg-deb --info "$deb")
echo "$info"
for dep in libqt6widgets6 libportaudio2 libasound2 libsndfile1; do
  grep -q "^ Depends:.*$dep" <<<"$info" || fail "no dependency on $dep"
done

contents=$(dpkg-deb --contents "$deb")
for f in ./usr/bin/korvelle ./usr/share/applications/korvelle.desktop \
         ./usr/share/icons/hicolor/scalable/apps/korvelle.svg \
         ./usr/share/icons/hicolor/48x48/apps/korvelle.png \
         ./usr/share/icons/hicolor/256x256/apps/korvelle.png \
         ./usr/share/metainfo/io.korvelle.Korvelle.metainfo.xml \
         ./usr/share/korvelle/Help/MainWindow.rtf ./usr/share/korvelle/WaveForm/Example.fun; do
  grep -q " $f\$" <<<"$contents" || fail "missing from the package: $f"
done

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb --extract "$deb" "$unpacked"
# Hints (such as two main categories, which menus show twice) leave the exit
# status at 0: any word from the validator fails the check.
notes=$(desktop-file-validate "$unpacked/usr/share/applications/korvelle.desktop" 2>&1) || fail "desktop entry: $notes"
[ -z "$notes" ] || fail "desktop entry: $notes"
appstreamcli validate --no-net "$unpacked/usr/share/metainfo/io.korvelle.Korvelle.metainfo.xml"
echo "check-package: $deb is complete"
