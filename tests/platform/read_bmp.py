#!/usr/bin/env python3
"""An independent reader of uncompressed 24-bit BMP files for the bitmap tests.

Usage: read_bmp.py FILE. Prints the header fields on the first line
(width height bits compression image_size file_size actual_size pixel_offset stride)
and then one line per picture row, top row first, of RRGGBB values. Checks that every
row's padding bytes are zero and exits with 1 when the file is malformed.
"""
import os
import struct
import sys


def main(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 54:
        print("short file")
        return 1
    kind, file_size, _r1, _r2, offset = struct.unpack_from("<2sIHHI", data, 0)
    (info_size, width, height, planes, bits, compression, image_size,
     _xres, _yres, _used, _important) = struct.unpack_from("<IiiHHIIiiII", data, 14)
    if kind != b"BM" or info_size != 40 or planes != 1 or bits != 24 or compression != 0:
        print("unexpected header", kind, info_size, planes, bits, compression)
        return 1
    rows = abs(height)
    stride = (width * 3 + 3) // 4 * 4
    if offset + stride * rows > len(data):
        print("pixel data runs past the end")
        return 1
    print(width, height, bits, compression, image_size, file_size, len(data), offset, stride)
    lines = []
    for row in range(rows):
        start = offset + row * stride
        pixels = data[start:start + width * 3]
        padding = data[start + width * 3:start + stride]
        if any(padding):
            print("non-zero padding in row", row)
            return 1
        lines.append(" ".join("%02X%02X%02X" % (pixels[i + 2], pixels[i + 1], pixels[i])
                              for i in range(0, len(pixels), 3)))
    if height > 0:
        lines.reverse()  # stored bottom-up
    print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
