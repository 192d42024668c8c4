#!/bin/bash
# Orlinde naming: run at the top of a checkout. Idempotent.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[ -d src ] && [ -e .git ] || { echo "run at the top of an Orlinde checkout" >&2; exit 1; }
python3 "$here/rename.py"
