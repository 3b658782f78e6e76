#!/usr/bin/env bash
# Installs the Debian packages needed to build and test Tallyfruit, if missing. It says what apt
# will install before it does, and it never lets apt remove a package: a plan that would remove
# one stops here, with the list, so a desktop's sound setup (JACK2, PipeWire) stays as it is.
set -euo pipefail
PKGS=(cmake g++ make pkg-config
      libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libharfbuzz-dev libfreetype-dev
      nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
      desktop-file-utils)
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
# SDL2_mixer's headers pull in fluidsynth's, which need a JACK library's headers: either JACK1's
# (libjack-dev) or JACK2's (libjack-jackd2-dev). Left to itself apt may take JACK1's and swap out a
# working JACK2. Take the one matching the JACK library already there, JACK2's otherwise (it goes
# with JACK2, with PipeWire and with no JACK at all).
if ! installed libjack-dev && ! installed libjack-jackd2-dev; then
  if installed libjack0; then PKGS+=(libjack-dev); else PKGS+=(libjack-jackd2-dev); fi
fi
missing=()
for p in "${PKGS[@]}"; do
  installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
echo "install-deps: missing ${missing[*]}"
$SUDO apt-get update -qq
plan="$(apt-get install -s --no-install-recommends "${missing[@]}")"
removed="$(printf '%s\n' "$plan" | awk '$1 == "Remv" {print $2}')"
if [ -n "$removed" ]; then
  echo "install-deps: installing these would make apt remove packages, so nothing is installed:" >&2
  printf '  %s\n' $removed >&2
  echo "install-deps: install ${missing[*]} by hand, choosing what to keep." >&2
  exit 1
fi
new="$(printf '%s\n' "$plan" | awk '$1 == "Inst" {print $2}')"
echo "install-deps: apt will install $(printf '%s\n' "$new" | grep -c .) packages (nothing is removed):"
printf '%s\n' "$new" | tr '\n' ' ' | fold -s -w 96 | sed 's/^/  /'
echo
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
