#!/usr/bin/env bash
# Installs, with apt-get, whatever a fresh Debian 12 machine lacks to build and
# test the three programs. Does nothing when everything is already there.
# For the shipped 32-bit programs it also adds Debian's i386 architecture
# (for wine32) and, where the kernel cannot run 32-bit x86 programs itself,
# registers qemu-user to run them.
set -euo pipefail

SUDO=
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive

update_needed=no
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "Adding the i386 architecture (for wine32)"
  $SUDO dpkg --add-architecture i386
  update_needed=yes
fi

packages=(
  cmake g++ make ninja-build pkg-config ccache
  googletest libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  clang libclang-rt-14-dev
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  wine64 fonts-wine xvfb xauth x11-utils imagemagick
  wine32:i386 wine32-preloader:i386 qemu-user-static
  lhasa jlha-utils
  fio sysbench
  python3
  chromium python3-html5lib
  ansible-core
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
elif [ "$update_needed" = yes ]; then
  $SUDO apt-get update -qq
fi

# wine32 is a 32-bit x86 program. Where the kernel does not run those itself,
# qemu-i386 runs them, registered as their interpreter with binfmt_misc.
if ! /usr/lib/wine/wineserver32 --version >/dev/null 2>&1; then
  binfmt=/proc/sys/fs/binfmt_misc
  if [ ! -e "$binfmt/register" ]; then
    echo "Mounting binfmt_misc on $binfmt"
    $SUDO mount -t binfmt_misc binfmt_misc "$binfmt"
  fi
  if [ ! -e "$binfmt/qemu-i386" ]; then
    echo "Registering qemu-i386-static for 32-bit x86 programs (binfmt_misc)"
    echo ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' |
      $SUDO tee "$binfmt/register" >/dev/null
  fi
  if ! grep -qx enabled "$binfmt/qemu-i386" ||
     ! grep -qx 'interpreter /usr/bin/qemu-i386-static' "$binfmt/qemu-i386" ||
     ! /usr/lib/wine/wineserver32 --version >/dev/null 2>&1; then
    echo "install-deps.sh: 32-bit x86 programs do not run; the qemu-i386 registration:" >&2
    cat "$binfmt/qemu-i386" >&2 || true
    exit 1
  fi
fi
