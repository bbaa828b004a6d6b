#!/bin/sh
# install-sample-image.sh BUILD_DIR ROOT [--fresh] [--factory]
#
# Puts the sample flash image built from data/ (target sample-image) into the
# data root ROOT when ROOT has no image yet, or always with --fresh.
# --factory takes the image without user files (the machine then starts with
# the model choice). Says which it did.
set -eu
build=$1
root=$2
shift 2
fresh=0
image=QMT.rom
for a in "$@"; do
    case "$a" in
        --fresh) fresh=1 ;;
        --factory) image=QMT-factory.rom; fresh=1 ;;
        *) echo "install-sample-image: unknown option $a" >&2; exit 2 ;;
    esac
done
src="$build/sample/$image"
dest="$root/home/tavro/QMT/data/QMT.rom"
if [ ! -f "$src" ]; then
    echo "install-sample-image: $src missing; build the sample-image target" >&2
    exit 1
fi
if [ -f "$dest" ] && [ $fresh -eq 0 ]; then
    echo "run: keeping the flash image in $dest (--fresh installs the sample image)"
    exit 0
fi
mkdir -p "$(dirname "$dest")"
cp "$src" "$dest.tmp"
mv "$dest.tmp" "$dest"
echo "run: installed the sample image $image into $dest"
