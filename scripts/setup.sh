#!/usr/bin/env bash
# Installs every Debian package that building, running and testing need.
# Idempotent and non-interactive; run as root on Debian 12.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  nlohmann-json3-dev
  clang libclang-rt-14-dev          # libFuzzer targets
  tzdata                            # time-zone rules used by the tests
  python3
  libjpeg62-turbo-dev libssl-dev libpng-dev   # JPEG stills, MD5, marked PNGs
  libjpeg-turbo-progs python3-pil              # djpeg and Pillow read our stills in tests
  libavcodec-dev libavutil-dev                 # MP42 and MJPG frames (decoders; encoders in the simulator)
  libswscale-dev                               # AVI export: decoded pictures to the compressor's pixel format
  qt6-base-dev fonts-liberation                # snapshot text: QtGui's QPainter, "Arial" as Liberation Sans
  qt6-svg-dev                                  # the skin builder draws the skin's SVG icons
  fonts-dejavu-core                            # "Fixsys" of the skin's labels as DejaVu Sans Mono Bold
  fonts-wqy-microhei                           # Korean, Chinese and Japanese texts and skin pictures
  libgsm1-dev                                  # GSM 6.10 audio chunks (decoder; encoder in the simulator)
  libasound2-dev                               # wave output on ALSA (its null and file devices in tests)
  ffmpeg                                       # ffprobe and ffmpeg read our AVI clips in tests
  poppler-utils                                # pdftotext, pdftoppm and pdfinfo read our printed pages and the manifest report's PDF in tests
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: missing packages: ${missing[*]}; run this script as root" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
echo "setup: installed ${missing[*]}"
