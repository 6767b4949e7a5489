#!/usr/bin/env bash
# Installs the Debian packages Kelvanote needs to build, test and look at it.
# Idempotent: apt is called only when something is missing.
# --shares [ssh] [smb] installs instead what the loopback network shares of scripts/shares need
# (a local sshd with sshfs, Samba with its FUSE client; both when none is named); the default
# install leaves them out.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config ccache
    qt6-base-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins libssl-dev libcups2-dev liburing-dev
    fonts-dejavu-core xvfb xauth imagemagick poppler-utils desktop-file-utils xdotool openbox
    dbus-daemon
    clang libclang-rt-14-dev
    dpkg-dev file lintian appstream mandoc man-db
)
if [[ "${1:-}" == "--shares" ]]; then
    shift
    packages=()
    for share in "${@:-ssh smb}"; do
        case $share in
        *ssh*) packages+=(sshfs openssh-server) ;;&
        *smb*) packages+=(samba smbnetfs) ;;
        esac
    done
fi

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
