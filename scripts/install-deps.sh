#!/usr/bin/env bash
# Installs the Debian packages Sorel builds and tests with, then checks that
# every pkg-config module the build uses resolves. Idempotent: installs nothing
# when every package is already there.
#
#   install-deps.sh               install what is missing, then check
#   install-deps.sh --check-only  only check the pkg-config modules
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qtbase5-dev libqt5sql5-sqlite libqt5svg5-dev libqt5opengl5-dev libqwt-qt5-dev
  libboost-dev libboost-regex-dev
  libgtest-dev
  sqlite3 libsqlite3-dev
)

# Every pkg-config module the build needs (Qt5Qwt6 and what its module
# requires, recursively) with the Debian package that ships it.
modules=(
  Qt5Core:qtbase5-dev
  Qt5Gui:qtbase5-dev
  Qt5Widgets:qtbase5-dev
  Qt5Concurrent:qtbase5-dev
  Qt5PrintSupport:qtbase5-dev
  Qt5Svg:libqt5svg5-dev
  Qt5OpenGL:libqt5opengl5-dev
  Qt5Qwt6:libqwt-qt5-dev
  sqlite3:libsqlite3-dev
)

check_modules() {
  if ! command -v pkg-config >/dev/null 2>&1; then
    echo "Missing the pkg-config program: install the Debian package pkg-config." >&2
    return 1
  fi
  local failed=0 entry module package
  for entry in "${modules[@]}"; do
    module="${entry%%:*}"
    package="${entry#*:}"
    if ! pkg-config --exists "$module" 2>/dev/null; then
      # A module also fails when one it requires is missing: report only the
      # modules whose own file is missing, or the failing module when none is.
      if ! pkg_file_found "$module"; then
        echo "Missing pkg-config module $module: install the Debian package $package." >&2
      else
        echo "pkg-config module $module (Debian package $package) does not resolve: $(pkg-config --print-errors --exists "$module" 2>&1 | head -n 1)" >&2
      fi
      failed=1
    fi
  done
  return $failed
}

# Whether the module's .pc file is on pkg-config's search path.
pkg_file_found() {
  local dir dirs
  dirs="${PKG_CONFIG_LIBDIR:-$(pkg-config --variable pc_path pkg-config)}"
  [ -n "${PKG_CONFIG_PATH:-}" ] && dirs="$PKG_CONFIG_PATH:$dirs"
  IFS=: read -r -a dir_list <<<"$dirs"
  for dir in "${dir_list[@]}"; do
    [ -f "$dir/$1.pc" ] && return 0
  done
  return 1
}

if [ "${1:-}" != "--check-only" ]; then
  missing=()
  for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done

  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then
      sudo="sudo"
    fi
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -q
    $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
fi

if ! check_modules; then
  echo "The build cannot be configured until the packages named above are installed." >&2
  exit 1
fi
