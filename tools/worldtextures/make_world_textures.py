#!/usr/bin/env python3
"""Writes the world props' textures (assets/world/textures/*.png): bricks, planks, a crate face
and hazard stripes. Greyish where the material's base colour tints them, coloured where it does
not. Deterministic: the same files every run. Standard library only.

    python3 tools/worldtextures/make_world_textures.py [assets dir]
"""
import math
import os
import random
import struct
import sys
import zlib

SIZE = 256


def write_png(path, pixels):
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b in row:
            raw += bytes((max(0, min(255, int(r))), max(0, min(255, int(g))), max(0, min(255, int(b)))))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def noise(rng, amount):
    return rng.uniform(-amount, amount)


def bricks():
    # 8 courses of 4 bricks, every other course shifted by half a brick; light bricks, dark mortar.
    rng = random.Random(7)
    rows, cols, mortar = 8, 4, 3
    bw, bh = SIZE // cols, SIZE // rows
    shade = {(r, c): rng.uniform(0.82, 1.0) for r in range(rows) for c in range(cols + 1)}
    out = []
    for y in range(SIZE):
        r = y // bh
        line = []
        for x in range(SIZE):
            shift = (bw // 2) if r % 2 else 0
            xs = (x + shift) % SIZE
            c = xs // bw
            in_mortar = (y % bh) < mortar or (xs % bw) < mortar
            if in_mortar:
                v = 120 + noise(rng, 8)
                line.append((v, v, v))
            else:
                v = 235 * shade[(r, c)] + noise(rng, 10)
                # a lit top edge and a dark bottom edge give each brick some depth
                if (y % bh) < mortar + 2:
                    v += 14
                elif (y % bh) > bh - 3:
                    v -= 22
                line.append((v, v, v))
        out.append(line)
    return out


def planks(frame=False):
    # Vertical planks with grain; a crate face also gets a frame and a diagonal brace.
    rng = random.Random(11 if frame else 5)
    count = 5
    pw = SIZE // count
    tone = [rng.uniform(0.85, 1.0) for _ in range(count)]
    phase = [rng.uniform(0, 6.28) for _ in range(count)]

    out = []
    for y in range(SIZE):
        line = []
        for x in range(SIZE):
            p = min(x // pw, count - 1)
            grain = 10 * math.sin(y * 0.09 + phase[p] + 3 * math.sin(x * 0.05 + p))
            v = 225 * tone[p] + grain + noise(rng, 6)
            if x % pw < 2:
                v -= 70
            if frame:
                border = min(x, y, SIZE - 1 - x, SIZE - 1 - y)
                on_brace = abs(x - y) < 16
                if border < 26 or on_brace:
                    v = 240 + grain * 0.6 + noise(rng, 5)
                    if border in (25, 26) or abs(abs(x - y) - 16) < 2:
                        v -= 80
            line.append((v, v * 0.93, v * 0.86))
        out.append(line)
    return out


def stripes():
    # Yellow and black hazard stripes at 45 degrees.
    out = []
    for y in range(SIZE):
        line = []
        for x in range(SIZE):
            band = ((x + y) // 32) % 2
            line.append((250, 200, 30) if band == 0 else (35, 32, 30))
        out.append(line)
    return out


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "assets")
    folder = os.path.join(assets, "world", "textures")
    os.makedirs(folder, exist_ok=True)
    for name, pixels in (("Bricks", bricks()), ("Planks", planks()), ("Crate", planks(frame=True)), ("Stripes", stripes())):
        write_png(os.path.join(folder, name + ".png"), pixels)
        print("wrote", os.path.join(folder, name + ".png"))


if __name__ == "__main__":
    main()
