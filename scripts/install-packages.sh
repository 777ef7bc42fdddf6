#!/usr/bin/env bash
# Installs Debian packages with apt (as root, or through sudo):
#   scripts/install-packages.sh package...
# The package lists are updated once per build: a caller that exports
# QUELBAR_PACKAGE_LISTS_FRESH=1 after a first call skips the update in later ones.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

export DEBIAN_FRONTEND=noninteractive
if [ "${QUELBAR_PACKAGE_LISTS_FRESH:-0}" != 1 ]; then
    $SUDO apt-get update
fi
$SUDO apt-get install -y --no-install-recommends "$@"
