#!/usr/bin/env bash
# The set-up's module check: passes on this machine's pkg-config modules, and
# names the missing module and its Debian package when one is gone (here the
# OpenGL module that Qwt's module requires).
set -uo pipefail
script="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

if ! out="$(bash "$script" --check-only 2>&1)"; then
  echo "check fails with every module installed: $out"
  exit 1
fi

mkdir "$work/pc"
IFS=: read -r -a dirs <<<"$(pkg-config --variable pc_path pkg-config)"
for d in "${dirs[@]}"; do
  [ -d "$d" ] && find "$d" -maxdepth 1 -name '*.pc' -exec cp -n {} "$work/pc/" \;
done
rm -f "$work/pc/Qt5OpenGL.pc"

if out="$(PKG_CONFIG_LIBDIR="$work/pc" bash "$script" --check-only 2>&1)"; then
  echo "check passes without Qt5OpenGL"
  exit 1
fi
if ! grep -q "Missing pkg-config module Qt5OpenGL: install the Debian package libqt5opengl5-dev." <<<"$out"; then
  echo "message does not name the module and package: $out"
  exit 1
fi
echo "ok"
