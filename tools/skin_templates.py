#!/usr/bin/env python3
"""Draws the two built-in skin templates (backend/src/skins/templates/*.png).

steve.png: a 64x32 skin with classic (4-pixel) arms. alex.png: a 64x64 skin with slim (3-pixel)
arms. Run it again after changing a colour; the output is deterministic.
"""
import os
import struct
import sys
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "backend", "src", "skins", "templates")


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.px = [[(0, 0, 0, 0)] * width for _ in range(height)]
        self.seed = 1234567

    def noise(self):
        # A small repeatable jitter so that flat areas look woven rather than painted.
        self.seed = (self.seed * 1103515245 + 12345) & 0x7FFFFFFF
        return (self.seed >> 16) % 9 - 4

    def rect(self, x, y, w, h, colour, jitter=True):
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                j = self.noise() if jitter else 0
                r, g, b = (max(0, min(255, c + j)) for c in colour)
                self.px[yy][xx] = (r, g, b, 255)

    def dot(self, x, y, colour):
        self.px[y][x] = (*colour, 255)

    def png(self):
        raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in self.px)
        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                + chunk(b"IEND", b""))


def box(canvas, u, v, w, h, d, faces):
    """Paints the six faces of a cuboid laid out from (u, v); faces maps a face to a colour or a
    function(canvas, x, y, width, height)."""
    places = {
        "top": (u + d, v, w, d),
        "bottom": (u + d + w, v, w, d),
        "right": (u, v + d, d, h),
        "front": (u + d, v + d, w, h),
        "left": (u + d + w, v + d, d, h),
        "back": (u + d + w + d, v + d, w, h),
    }
    for face, (x, y, fw, fh) in places.items():
        paint = faces.get(face, faces.get("all"))
        if callable(paint):
            paint(canvas, x, y, fw, fh)
        else:
            canvas.rect(x, y, fw, fh, paint)


def limb(top_colour, bottom_colour, split, end_colour=None, end_rows=0):
    def paint(canvas, x, y, w, h):
        canvas.rect(x, y, w, split, top_colour)
        canvas.rect(x, y + split, w, h - split, bottom_colour)
        if end_colour:
            canvas.rect(x, y + h - end_rows, w, end_rows, end_colour)
    return paint


def draw(canvas, slim, look):
    skin, hair, eyes, shirt, trim, pants, shoes = (look[k] for k in
                                                   ("skin", "hair", "eyes", "shirt", "trim", "pants", "shoes"))

    def face(c, x, y, w, h):
        c.rect(x, y, w, h, skin)
        c.rect(x, y, w, 2, hair)
        c.rect(x, y + 2, 1, 2, hair)
        c.rect(x + w - 1, y + 2, 1, 2, hair)
        for ex in (x + 1, x + 5):
            c.dot(ex, y + 4, (245, 245, 245))
            c.dot(ex + 1, y + 4, eyes)
        c.rect(x + 3, y + 6, 2, 1, look["mouth"], jitter=False)

    def side_of_head(c, x, y, w, h):
        c.rect(x, y, w, h, skin)
        c.rect(x, y, w, 3, hair)
        c.rect(x + w - 2, y + 3, 2, 2, hair)

    def back_of_head(c, x, y, w, h):
        c.rect(x, y, w, h, hair)
        c.rect(x, y + h - 1, w, 1, skin)

    box(canvas, 0, 0, 8, 8, 8, {"top": hair, "bottom": skin, "front": face, "right": side_of_head,
                                "left": side_of_head, "back": back_of_head})

    def shirt_front(c, x, y, w, h):
        c.rect(x, y, w, h, shirt)
        c.rect(x + w // 2 - 1, y, 2, 2, skin)
        c.rect(x, y + h - 3, w, 1, trim, jitter=False)
        c.rect(x, y + h - 2, w, 2, pants)

    def shirt_side(c, x, y, w, h):
        c.rect(x, y, w, h - 2, shirt)
        c.rect(x, y + h - 3, w, 1, trim, jitter=False)
        c.rect(x, y + h - 2, w, 2, pants)

    box(canvas, 16, 16, 8, 12, 4, {"top": shirt, "bottom": pants, "front": shirt_front, "back": shirt_side,
                                   "right": shirt_side, "left": shirt_side})

    arm_width = 3 if slim else 4
    arm = limb(shirt, skin, 4)
    box(canvas, 40, 16, arm_width, 12, 4, {"top": shirt, "bottom": skin, "all": arm})
    leg = limb(pants, pants, 0, shoes, 2)
    box(canvas, 0, 16, 4, 12, 4, {"top": pants, "bottom": shoes, "all": leg})
    if canvas.height == 64:
        box(canvas, 32, 48, arm_width, 12, 4, {"top": shirt, "bottom": skin, "all": arm})
        box(canvas, 16, 48, 4, 12, 4, {"top": pants, "bottom": shoes, "all": leg})


def main():
    os.makedirs(OUT, exist_ok=True)
    steve = Canvas(64, 32)
    draw(steve, False, {"skin": (198, 140, 104), "hair": (62, 40, 26), "eyes": (64, 84, 160),
                        "mouth": (120, 70, 52), "shirt": (40, 150, 150), "trim": (30, 110, 112),
                        "pants": (52, 60, 140), "shoes": (90, 90, 96)})
    alex = Canvas(64, 64)
    draw(alex, True, {"skin": (236, 190, 150), "hair": (212, 112, 40), "eyes": (40, 120, 60),
                      "mouth": (180, 100, 90), "shirt": (108, 160, 70), "trim": (84, 126, 52),
                      "pants": (110, 78, 50), "shoes": (70, 70, 74)})
    for name, canvas in (("steve.png", steve), ("alex.png", alex)):
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(canvas.png())
    return 0


if __name__ == "__main__":
    sys.exit(main())
