#!/usr/bin/env python3
"""Draws the application icon and writes ui/yrrn.ico.

The picture is a blue save disk with a metal shutter and a label that carries
a small gem. The icon holds two images, 256 x 256 at 24 bits per pixel and
32 x 32 at 32 bits per pixel, both stored as BITMAPINFOHEADER images (height
doubled, XOR image followed by the AND mask): ImageMagick stores 256-pixel
images as PNG or at 32 bits only.

The output depends on nothing but this script, so running it again gives the
same bytes. The generated icon is committed; the build does not run this.
"""

import argparse
import os
import struct

# (side in pixels, bits per pixel, samples per pixel side for anti-aliasing)
IMAGES = [(256, 24, 4), (32, 32, 8)]

BODY_OUTLINE = (22, 38, 74)
BODY = (44, 82, 150)
BODY_SHINE = (66, 108, 180)
SHUTTER = (196, 202, 212)
SHUTTER_EDGE = (120, 128, 142)
SLOT = (40, 46, 58)
LABEL = (246, 242, 228)
LABEL_LINE = (170, 190, 220)
GEM_DARK = (150, 20, 90)
GEM_LIGHT = (240, 90, 170)
GEM_SHINE = (255, 210, 235)


def in_rounded_rect(x, y, left, top, right, bottom, radius):
    if x < left or x > right or y < top or y > bottom:
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def in_disk_body(x, y, inset):
    """The disk's outline: a rounded square with its upper right corner cut."""
    left, top, right, bottom = 0.06 + inset, 0.06 + inset, 0.94 - inset, 0.94 - inset
    if not in_rounded_rect(x, y, left, top, right, bottom, 0.07):
        return False
    # The cut runs at 45 degrees; moving it inward with the inset keeps the
    # outline's width even along it.
    return (x - right) - (y - top) <= -0.12 - inset * 0.41


def in_rect(x, y, left, top, right, bottom):
    return left <= x <= right and top <= y <= bottom


def sample(x, y):
    """Colour of the picture at (x, y) in the unit square (y downward), or None."""
    if not in_disk_body(x, y, 0.0):
        return None
    if not in_disk_body(x, y, 0.03):
        return BODY_OUTLINE
    # Metal shutter at the top with its window.
    if in_rect(x, y, 0.26, 0.06, 0.70, 0.38):
        if in_rect(x, y, 0.52, 0.11, 0.63, 0.32):
            return SLOT
        if x < 0.285 or x > 0.675 or y > 0.355:
            return SHUTTER_EDGE
        return SHUTTER
    # Paper label at the bottom with a gem on it.
    if in_rect(x, y, 0.17, 0.48, 0.83, 0.94):
        gx, gy = x - 0.50, y - 0.73
        if abs(gx) / 0.15 + abs(gy) / 0.17 <= 1.0:
            if abs(gx) / 0.15 + abs(gy) / 0.17 >= 0.78:
                return GEM_DARK
            if gx < 0 and gy < 0 and abs(gx + 0.035) + abs(gy + 0.05) <= 0.035:
                return GEM_SHINE
            return GEM_LIGHT if gx < 0 else GEM_DARK
        if any(abs(y - line) <= 0.008 for line in (0.56, 0.64)) and 0.22 <= x <= 0.78:
            return LABEL_LINE
        return LABEL
    # A soft highlight along the left edge of the body.
    if x < 0.16:
        return BODY_SHINE
    return BODY


def render(side, samples):
    """Rows top to bottom of (r, g, b, a) with a in 0..255, not premultiplied."""
    rows = []
    n = samples * samples
    for py in range(side):
        row = []
        for px in range(side):
            covered = 0
            total = [0, 0, 0]
            for sy in range(samples):
                y = (py + (sy + 0.5) / samples) / side
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) / side
                    colour = sample(x, y)
                    if colour is not None:
                        covered += 1
                        for i in range(3):
                            total[i] += colour[i]
            if covered == 0:
                row.append((0, 0, 0, 0))
            else:
                rgb = tuple((t + covered // 2) // covered for t in total)
                row.append(rgb + ((covered * 255 + n // 2) // n,))
        rows.append(row)
    return rows


def padded(data):
    return data + b"\0" * (-len(data) % 4)


def bitmap_image(rows, bits):
    """BITMAPINFOHEADER, XOR image and AND mask, both bottom-up."""
    side = len(rows)
    xor_rows = []
    and_rows = []
    for row in reversed(rows):
        pixels = bytearray()
        mask = bytearray((side + 7) // 8)
        for px, (r, g, b, a) in enumerate(row):
            # Without an alpha channel a pixel is either drawn or transparent;
            # a transparent pixel's colour must be black for the XOR to leave
            # the background as it is.
            transparent = a == 0 if bits == 32 else a < 128
            if transparent:
                mask[px // 8] |= 0x80 >> (px % 8)
            if bits == 32:
                pixels += bytes((b, g, r, a))
            elif transparent:
                pixels += b"\0\0\0"
            else:
                pixels += bytes((b, g, r))
        xor_rows.append(padded(bytes(pixels)))
        and_rows.append(padded(bytes(mask)))
    xor = b"".join(xor_rows)
    mask = b"".join(and_rows)
    header = struct.pack(
        "<IiiHHIIiiII", 40, side, 2 * side, 1, bits, 0, len(xor) + len(mask), 0, 0, 0, 0
    )
    return header + xor + mask


def icon_file(images):
    """ICONDIR, one ICONDIRENTRY per image, then the images."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = len(out) + 16 * len(images)
    entries = b""
    for side, bits, data in images:
        size_byte = 0 if side == 256 else side
        entries += struct.pack("<BBBBHHII", size_byte, size_byte, 0, 0, 1, bits, len(data), offset)
        offset += len(data)
    return out + entries + b"".join(data for _, _, data in images)


def main():
    default = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ui", "yrrn.ico")
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--output", default=os.path.normpath(default), help="icon file to write")
    args = parser.parse_args()
    images = [(side, bits, bitmap_image(render(side, samples), bits)) for side, bits, samples in IMAGES]
    with open(args.output, "wb") as f:
        f.write(icon_file(images))


if __name__ == "__main__":
    main()
