#!/usr/bin/env bash
# Screenshot smoke test of ZorvanBuilder under a virtual display:
#   smoke.sh ZorvanBuilder graph.zvg node-path work-dir name r,g,b...
# A screenshot of the graph with the node selected must exit 0 and hold a
# 1600 x 900 image showing every given colour; a screenshot into a missing
# folder must exit 1. The image is work-dir/name.png.
set -u
app=$1
graph=$2
node=$3
work=$4
name=$5
shift 5
mkdir -p "$work"
shot="$work/$name.png"
rm -f "$shot"

# An authority file of our own: xvfb-run then keeps no temporary folder whose removal can fail
# after the program ended (it exits 5 then, hiding the program's status).
run() {
    xvfb-run -a -f "$work/$name.xauthority" -s "-screen 0 1920x1080x24" \
        "$app" "$graph" --select "$node" --size 1600,900 --screenshot "$1"
}

run "$shot"
status=$?
if [ "$status" -ne 0 ]; then
    echo "screenshot run exited with $status" >&2
    exit 1
fi

python3 - "$shot" "$@" <<'PY' || exit 1
import struct, sys, zlib

data = open(sys.argv[1], "rb").read()
wanted = {tuple(int(c) for c in arg.split(",")) for arg in sys.argv[2:]}
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
pos, idat = 8, b""
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b"IHDR":
        width, height, depth, colour = struct.unpack(">IIBB", body[:10])
    elif kind == b"IDAT":
        idat += body
    pos += 12 + length
if (width, height) != (1600, 900):
    sys.exit("image is %d x %d" % (width, height))
if depth != 8 or colour not in (2, 6):
    sys.exit("unexpected pixel format %d/%d" % (depth, colour))
step = 3 if colour == 2 else 4
raw = zlib.decompress(idat)
stride = width * step
previous = bytearray(stride)
for y in range(height):
    if not wanted:
        break
    kind = raw[y * (stride + 1)]
    row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        left = row[i - step] if i >= step else 0
        up = previous[i]
        corner = previous[i - step] if i >= step else 0
        if kind == 1:
            row[i] = (row[i] + left) & 255
        elif kind == 2:
            row[i] = (row[i] + up) & 255
        elif kind == 3:
            row[i] = (row[i] + (left + up) // 2) & 255
        elif kind == 4:
            p = left + up - corner
            pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
            row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
    wanted -= {tuple(row[x:x + 3]) for x in range(0, stride, step)}
    previous = row
if wanted:
    sys.exit("colours missing from the screenshot: %s" % ", ".join(str(c) for c in sorted(wanted)))
PY

run "$work/missing-folder/$name.png"
status=$?
if [ "$status" -ne 1 ]; then
    echo "screenshot into a missing folder exited with $status, expected 1" >&2
    exit 1
fi
echo "smoke test passed: $shot"
