#!/usr/bin/env python3
"""Writes the snake skins the shop sells and the game awards:

    assets/snake/skins/textures/*.png       pattern textures (stripes, spots, gradients, metal)
    assets/snake/skins/materials/*.asset.json   head, body and tail material of each skin
    assets/snake/skins/previews/*.template.json the shop picture of each skin: a coiled snake
    assets/resources/Skins/*.asset.json      the skins themselves (SnakeSkin)

The segment meshes are tube sections: texture u runs once around the tube (0 on the right side,
0.25 on top, 0.75 underneath), v once along a segment from tail end to head end. Deterministic:
the same files every run. Standard library only.

    python3 tools/skins/make_skins.py [assets dir]
"""
import json
import math
import os
import random
import sys

sys.dont_write_bytecode = True  # leave no cache beside the other tool
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "worldtextures"))
from make_world_textures import SIZE, write_png  # noqa: E402  one PNG writer for the generated textures


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def image(fn):
    # PNG rows run top to bottom; the texture's v grows upwards, so row 0 is v = 1.
    return [[fn((x + 0.5) / SIZE, 1 - (y + 0.5) / SIZE) for x in range(SIZE)] for y in range(SIZE)]


def belly(u):
    """0 on the back, 1 under the belly (u = 0.25 is the top of the tube)."""
    return (1 - math.cos(2 * math.pi * (u - 0.25))) / 2


def stripes(base, band, belly_col, count, width):
    def px(u, v):
        c = base
        phase = (v * count + 0.08 * math.sin(u * 2 * math.pi * 2)) % 1.0
        if phase < width:
            c = band
        return mix(c, belly_col, max(0.0, belly(u) - 0.55) * 2.2)
    return px


def spots(base, spot, ring, belly_col, seed, count, radius):
    rng = random.Random(seed)
    centres = [(rng.random(), rng.random(), radius * rng.uniform(0.7, 1.2)) for _ in range(count)]

    def px(u, v):
        c = base
        for cu, cv, r in centres:
            du = min(abs(u - cu), 1 - abs(u - cu))
            dv = min(abs(v - cv), 1 - abs(v - cv))
            d = math.hypot(du, dv)
            if d < r * 0.55:
                c = spot
            elif d < r:
                c = ring
        return mix(c, belly_col, max(0.0, belly(u) - 0.6) * 2.5)
    return px


def gradient(back, side, belly_col):
    def px(u, v):
        b = belly(u)
        return mix(back, side, b * 1.8) if b < 0.55 else mix(side, belly_col, (b - 0.55) / 0.45)
    return px


def metal(sky, horizon, ground, highlight):
    # A reflection of the world baked around the tube: sky on the back with a sharp highlight
    # along the top, a dark horizon line on the flanks, ground underneath.
    def px(u, v):
        a = 2 * math.pi * (u - 0.25)
        elev = math.cos(a)  # 1 on top, -1 underneath
        if elev > 0.08:
            c = mix(horizon, sky, elev ** 0.6)
        elif elev > -0.08:
            c = mix(tuple(x * 0.35 for x in horizon), horizon, (elev + 0.08) / 0.16)
        else:
            c = mix(ground, tuple(x * 0.55 for x in ground), -elev)
        shine = math.exp(-((a if abs(a) <= math.pi else a - 2 * math.pi) / 0.22) ** 2)
        c = mix(c, highlight, shine)
        return tuple(x * (0.96 + 0.04 * math.sin(v * 2 * math.pi * 6)) for x in c)
    return px


# id, name, order, price, unlock location, thin colour, texture or None, texture scale,
# base tints of head, body and tail.
SKINS = [
    dict(id="Classic", name="CLASSIC", order=0, price=0, unlock=0, thin=[1, 0.8, 0.25, 1], texture=None),
    dict(id="Ocean", name="OCEAN", order=1, price=100, unlock=0, thin=[0.75, 0.95, 1, 1],
         texture=gradient((10, 70, 140), (40, 170, 210), (225, 245, 250)), scale=[1, 1],
         tints=[[0.85, 0.9, 1, 1], [1, 1, 1, 1], [0.9, 1, 1, 1]]),
    dict(id="Tiger", name="TIGER", order=2, price=200, unlock=0, thin=[1, 0.93, 0.55, 1],
         texture=stripes((245, 130, 20), (30, 20, 15), (250, 230, 190), 3, 0.28), scale=[1, 1],
         tints=[[1, 0.9, 0.85, 1], [1, 1, 1, 1], [1, 1, 1, 1]]),
    dict(id="Leopard", name="LEOPARD", order=3, price=300, unlock=0, thin=[1, 0.95, 0.75, 1],
         texture=spots((225, 180, 95), (45, 30, 20), (120, 75, 35), (245, 230, 200), 5, 18, 0.12), scale=[3, 1],
         tints=[[1, 0.95, 0.9, 1], [1, 1, 1, 1], [1, 1, 1, 1]]),
    dict(id="Chrome", name="CHROME", order=4, price=500, unlock=0, thin=[0.8, 0.9, 1, 1],
         texture=metal((200, 225, 250), (120, 140, 165), (110, 95, 80), (255, 255, 255)), scale=[1, 1],
         tints=[[1, 1, 1, 1], [1, 1, 1, 1], [1, 1, 1, 1]]),
    dict(id="Jungle", name="JUNGLE", order=5, price=0, unlock=4, thin=[0.8, 1, 0.55, 1],
         texture=spots((70, 130, 40), (20, 45, 15), (170, 200, 60), (200, 220, 150), 11, 14, 0.14), scale=[3, 1],
         tints=[[0.9, 1, 0.9, 1], [1, 1, 1, 1], [1, 1, 1, 1]]),
    dict(id="Lava", name="LAVA", order=6, price=0, unlock=8, thin=[1, 0.85, 0.3, 1],
         texture=stripes((40, 30, 30), (255, 90, 20), (255, 190, 60), 4, 0.22), scale=[1, 1],
         tints=[[1, 0.9, 0.9, 1], [1, 1, 1, 1], [1, 1, 1, 1]], emission=[0.12, 0.03, 0, 1]),
    dict(id="Gold", name="ROYAL GOLD", order=7, price=0, unlock=12, thin=[1, 1, 0.75, 1],
         texture=metal((255, 225, 120), (190, 130, 30), (110, 70, 20), (255, 250, 220)), scale=[1, 1],
         tints=[[1, 1, 1, 1], [1, 1, 1, 1], [1, 1, 1, 1]]),
]
PARTS = ["Head", "Body", "Tail"]
CLASSIC_MATERIAL = "snake/materials/SnakeSkin.asset.json"


def material_path(skin, part):
    return CLASSIC_MATERIAL if skin["texture"] is None else "snake/skins/materials/%s%s.asset.json" % (skin["id"], part)


def preview_template(skin):
    # Seven segments on a gentle S, head on the right looking along +x, seen by the preview
    # camera from -z. The root's mesh filter has no renderer: it only gives the picture's frame.
    pieces, spacing = 8, 0.44
    amp, k = 0.45, 1.7
    length = spacing * (pieces - 1)

    def at(s):
        x = s - length / 2
        return x, amp * math.sin(k * x)

    children = []
    for i in range(pieces):
        s = i * spacing
        x, z = at(s)
        x2, z2 = at(s + 0.01)
        yaw = math.degrees(math.atan2(x2 - x, z2 - z))
        part = "Tail" if i == 0 else "Head" if i == pieces - 1 else "Body"
        mesh = "snake/meshes/Snake%s.asset.json" % ("Head" if part == "Head" else "Tail" if part == "Tail" else "Body")
        children.append({"name": "%s%d" % (part, i), "transform": {"position": [round(x, 4), 0.3, round(z, 4)],
                                                                  "rotation": [0, round(yaw, 3), 0]},
                         "components": [{"type": "MeshFilter", "sharedMesh": mesh},
                                        {"type": "MeshRenderer", "sharedMaterial": material_path(skin, part)}]})
        if part == "Head":
            yr = math.radians(yaw)
            for side, name in ((-1, "EyeL"), (1, "EyeR")):
                # local (side * 0.14, 0.21, 0.17) carried by the head's yaw
                lx, ly, lz = side * 0.14, 0.21, 0.17
                wx = x + lx * math.cos(yr) + lz * math.sin(yr)
                wz = z - lx * math.sin(yr) + lz * math.cos(yr)
                children.append({"name": name, "transform": {"position": [round(wx, 4), round(0.3 + ly, 4), round(wz, 4)]},
                                 "components": [{"type": "MeshFilter", "sharedMesh": "snake/meshes/SnakeEye.asset.json"},
                                                {"type": "MeshRenderer",
                                                 "sharedMaterial": "snake/materials/SnakeEye.asset.json"}]})
    return {"name": "SkinPreview%s" % skin["id"],
            "components": [{"type": "MeshFilter", "sharedMesh": "snake/skins/SkinPreviewFrame.asset.json"}],
            "children": children}


def dump(path, data):
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "assets")
    base = os.path.join(assets, "snake", "skins")
    for sub in ("textures", "materials", "previews"):
        os.makedirs(os.path.join(base, sub), exist_ok=True)
    os.makedirs(os.path.join(assets, "resources", "Skins"), exist_ok=True)
    # The frame of every preview: the coiled snake's extent, centred a little above the ground.
    dump(os.path.join(base, "SkinPreviewFrame.asset.json"),
         {"type": "Mesh", "name": "SkinPreviewFrame", "primitive": "box", "size": [3.7, 0.9, 1.2]})
    for skin in SKINS:
        if skin["texture"] is not None:
            tex = "snake/skins/textures/%s.png" % skin["id"]
            write_png(os.path.join(assets, tex), image(skin["texture"]))
            for part, tint in zip(PARTS, skin["tints"]):
                mat = {"type": "Material", "shader": "Lit",
                       "colors": {"_BaseColor": tint, "_EmissionColor": skin.get("emission", [0, 0, 0, 1])},
                       "keywords": ["_EMISSION"], "textures": {"_MainTex": tex},
                       "textureScales": {"_MainTex": skin["scale"]}}
                dump(os.path.join(assets, material_path(skin, part)), mat)
        preview = "snake/skins/previews/%s.template.json" % skin["id"]
        dump(os.path.join(assets, preview), preview_template(skin))
        dump(os.path.join(assets, "resources", "Skins", "%s.asset.json" % skin["id"]),
             {"type": "SnakeSkin", "skinName": skin["name"], "order": skin["order"], "price": skin["price"],
              "unlockAfterLocation": skin["unlock"], "headMaterial": material_path(skin, "Head"),
              "bodyMaterial": material_path(skin, "Body"), "tailMaterial": material_path(skin, "Tail"),
              "thinColor": skin["thin"], "preview": preview})


if __name__ == "__main__":
    main()
