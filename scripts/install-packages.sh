#!/usr/bin/env bash
# Installs Debian packages with apt (as root, or through sudo):
#   scripts/install-packages.sh package...
# The package lists are updated once per build: a caller that exports
# QUELBAR_PACKAGE_LISTS_FRESH=1 after a first call skips the update in later ones.
#
# While another package job holds apt's or dpkg's locks (on a fresh machine
# the system's automatic updates and upgrades often do, for the first
# minutes), this waits for them, up to QUELBAR_PACKAGE_LOCK_WAIT seconds
# (default: 600), saying so: apt itself waits for dpkg's lock; the package
# lists' lock, which apt's wait does not cover, is tried again every 5 s.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

wait_seconds=${QUELBAR_PACKAGE_LOCK_WAIT:-600}
apt_wait=(-o "DPkg::Lock::Timeout=$wait_seconds")
export DEBIAN_FRONTEND=noninteractive

update_package_lists() {
    local deadline=$(($(date +%s) + wait_seconds))
    local log
    log=$(mktemp)
    while true; do
        if $SUDO apt-get "${apt_wait[@]}" update 2>&1 | tee "$log"; then
            rm -f "$log"
            return 0
        fi
        if ! grep -q "Could not get lock\|Unable to lock" "$log" || [ "$(date +%s)" -ge "$deadline" ]; then
            rm -f "$log"
            return 1
        fi
        echo "install-packages: another package job holds the package lists' lock; trying again in 5 s (up to $wait_seconds s in all)"
        sleep 5
    done
}

if [ "${QUELBAR_PACKAGE_LISTS_FRESH:-0}" != 1 ]; then
    update_package_lists
fi
$SUDO apt-get "${apt_wait[@]}" install -y --no-install-recommends "$@"
