#!/usr/bin/env python3
"""Draws the application's bitmaps: the table's row marker "red_pic"
(16 x 16) and the application icon in the sizes of the freedesktop hicolor
theme (icons/hicolor/<N>x<N>/apps/mp3mill.png; the window uses the 128 one).
Plain Python, no imaging library: each pixel is the coverage of a few shapes,
4 x 4 supersampled, so every size is drawn from the shapes, not scaled.

    python3 resources/images/make_images.py    # rewrites every PNG
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples, 0..255."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # filter: none
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def render(width, height, layers, samples=4):
    """layers: list of (inside(x, y) -> bool, (r, g, b, a)), painted in order."""
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]  # premultiplied
            for sy in range(samples):
                for sx in range(samples):
                    x = px + (sx + 0.5) / samples
                    y = py + (sy + 0.5) / samples
                    c = [0.0, 0.0, 0.0, 0.0]
                    for inside, (r, g, b, a) in layers:
                        if inside(x, y):
                            af = a / 255.0
                            c = [r * af + c[0] * (1 - af), g * af + c[1] * (1 - af),
                                 b * af + c[2] * (1 - af), af + c[3] * (1 - af)]
                    for i in range(4):
                        acc[i] += c[i]
            n = samples * samples
            alpha = acc[3] / n
            if alpha <= 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(int(round(min(255, acc[i] / n / alpha))) for i in range(3))
                           + (int(round(alpha * 255)),))
        rows.append(row)
    return rows


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ellipse(cx, cy, rx, ry, angle):
    ca, sa = math.cos(angle), math.sin(angle)

    def inside(x, y):
        dx, dy = x - cx, y - cy
        u = dx * ca + dy * sa
        v = -dx * sa + dy * ca
        return (u / rx) ** 2 + (v / ry) ** 2 <= 1
    return inside


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def quad(p0, p1, p2, p3):
    pts = [p0, p1, p2, p3]

    def inside(x, y):
        sign = None
        for i in range(4):
            ax, ay = pts[i]
            bx, by = pts[(i + 1) % 4]
            cross = (bx - ax) * (y - ay) - (by - ay) * (x - ax)
            s = cross >= 0
            if sign is None:
                sign = s
            elif s != sign:
                return False
        return True
    return inside


def red_pic():
    layers = [
        (circle(8, 8, 6.5), (150, 20, 20, 255)),
        (circle(8, 8, 5.5), (225, 45, 40, 255)),
        (circle(6.3, 6.0, 2.0), (255, 160, 150, 200)),
    ]
    return render(16, 16, layers)


ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def app_icon(size):
    """The icon's shapes are laid out on a 128-unit square, scaled to size."""
    k = size / 128.0

    def sc(*values):
        return [v * k for v in values]

    def pt(x, y):
        return (x * k, y * k)

    white = (255, 255, 255, 255)
    layers = [
        (rounded_rect(*sc(6, 6, 122, 122, 24)), (28, 74, 140, 255)),
        (rounded_rect(*sc(10, 10, 118, 70, 20)), (52, 110, 190, 255)),
        # two eighth notes joined by a beam
        (ellipse(*sc(44, 90, 13, 9.5), -0.45), white),
        (ellipse(*sc(88, 80, 13, 9.5), -0.45), white),
        (rect(*sc(53, 34, 60, 88)), white),
        (rect(*sc(97, 24, 104, 78)), white),
        (quad(pt(53, 34), pt(104, 24), pt(104, 38), pt(53, 48)), white),
    ]
    return render(size, size, layers)


if __name__ == "__main__":
    write_png(os.path.join(HERE, "red_pic.png"), 16, 16, red_pic())
    for size in ICON_SIZES:
        folder = os.path.join(ROOT, "icons", "hicolor", "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        write_png(os.path.join(folder, "mp3mill.png"), size, size, app_icon(size))
