#!/usr/bin/env bash
# The system's ALSA configuration without the A52 encoder and JACK plug-ins,
# for the sanitizer run: probing them (libasound2-plugins, which the test
# sound server needs) leaves memory that the leak checker reports once ALSA
# has unloaded the module, when its frames can no longer be named. The tests
# reach no JACK server. Prints the ALSA_CONFIG_PATH value.
#
#   scripts/alsa-test-config.sh DIR
set -euo pipefail
dir=${1:?usage: $0 DIR}
mkdir -p "$dir/conf.d"
dir=$(cd "$dir" && pwd)
rm -f "$dir"/conf.d/*
for f in /etc/alsa/conf.d/*.conf; do
  [ -e "$f" ] || continue
  case "$f" in *a52* | *jack*) continue ;; esac
  ln -s "$f" "$dir/conf.d/"
done
sed "s#\"/etc/alsa/conf.d\"#\"$dir/conf.d\"#" /usr/share/alsa/alsa.conf > "$dir/alsa.conf"
echo "$dir/alsa.conf"
