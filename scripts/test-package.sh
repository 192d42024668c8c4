#!/usr/bin/env bash
# The Debian package on a machine that never built the project: installs the package of the
# release build into a fresh Debian 12 root (with nothing but its declared dependencies,
# which apt fetches) and runs orlinde-render from there: --help, and a one-page report to PDF.
#   scripts/test-package.sh [ROOT_CACHE]
# Needs root and Debian's mirror (debootstrap comes from install-deps). The bare root is made once (ROOT_CACHE,
# default /var/tmp/orlinde-package-root) and copied for every run, so each run starts clean.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cache="${1:-/var/tmp/orlinde-package-root}"
mirror="http://deb.debian.org/debian"

ORLINDE_WITH_PACKAGE_TOOLS=1 "$here/scripts/install-deps.sh"
[[ -f "$here/build/release/build.ninja" ]] || cmake --preset release -S "$here" >/dev/null
cmake --build "$here/build/release" --target orlinde orlinde-scan orlinde-render orlinde_man_pages
(cd "$here/build/release" && cpack -G DEB >/dev/null)
deb="$(ls -t "$here"/build/release/orlinde_*.deb | head -n 1)"
echo "package: $deb"
dpkg-deb --field "$deb" Depends

if [[ ! -x "$cache/bin/sh" ]]; then
  debootstrap --variant=minbase bookworm "$cache" "$mirror"
fi
work="$(mktemp -d /var/tmp/orlinde-package-test.XXXXXX)"
root="$work/root"
cleanup() {
  umount "$root/proc" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp -a "$cache" "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
cp "$deb" "$root/tmp/"
cp "$here/examples/orders.fr3" "$root/tmp/orders.fr3"

in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "/tmp/$(basename "$deb")" >/dev/null
in_root dpkg -L orlinde | grep -E 'bin/|\.desktop|mime/packages|metainfo|man1|icons' | sort

in_root orlinde-render --help | head -n 3
in_root orlinde-scan --help | head -n 1
status=0
in_root orlinde-render --sample-rows 3 -o /tmp/orders.pdf /tmp/orders.fr3 2>"$work/render.err" || status=$?
cat "$work/render.err"
# 1: rendered with warnings (what the engine cannot draw); anything above is a failure.
if ((status > 1)); then
  echo "test-package: the render failed with status $status" >&2
  exit 1
fi
head -c 5 "$root/tmp/orders.pdf" | grep -q '%PDF-' || { echo "test-package: no PDF written" >&2; exit 1; }
pages="$(pdfinfo "$root/tmp/orders.pdf" | awk '/^Pages:/ {print $2}')"
echo "rendered in the fresh root: $pages page(s), exit status $status"
[[ "$pages" == 1 ]] || { echo "test-package: expected one page" >&2; exit 1; }
echo "test-package: ok"
