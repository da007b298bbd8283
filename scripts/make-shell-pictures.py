#!/usr/bin/env python3
"""Draws the pictures of the shell's built-in pages (data/shell/pages):
plain shapes in the program's blues, written as PNG and GIF with the
standard library only."""
import os
import struct
import sys
import zlib

BLUE, LIGHT, DARK, WHITE = (0x3B, 0x5F, 0x8A), (0x6F, 0x95, 0xC2), (0x1F, 0x35, 0x52), (0xFF, 0xFF, 0xFF)


def canvas(w, h, colour):
    return [[colour] * w for _ in range(h)]


def rect(img, x0, y0, x1, y1, colour):
    for y in range(max(y0, 0), min(y1 + 1, len(img))):
        for x in range(max(x0, 0), min(x1 + 1, len(img[0]))):
            img[y][x] = colour


def disc(img, cx, cy, r, colour):
    for y in range(len(img)):
        for x in range(len(img[0])):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                img[y][x] = colour


def png(path, img):
    h, w = len(img), len(img[0])
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in img)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def lzw(indices):
    # 8-bit codes, a clear code before every 250 pixels so the code width
    # stays 9 bits: larger than real LZW, but simple and valid.
    clear, end = 256, 257
    codes = []
    for i, value in enumerate(indices):
        if i % 250 == 0:
            codes.append(clear)
        codes.append(value)
    codes.append(end)
    bits, n, out = 0, 0, bytearray()
    for code in codes:
        bits |= code << n
        n += 9
        while n >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            n -= 8
    if n:
        out.append(bits & 0xFF)
    blocks = bytearray([8])
    for i in range(0, len(out), 255):
        part = out[i:i + 255]
        blocks += bytes([len(part)]) + part
    return bytes(blocks + b"\0")


def gif(path, frames, delay=10):
    h, w = len(frames[0]), len(frames[0][0])
    palette = []
    for img in frames:
        for row in img:
            for px in row:
                if px not in palette:
                    palette.append(px)
    palette += [(0, 0, 0)] * (256 - len(palette))
    data = bytearray(b"GIF89a" + struct.pack("<HHBBB", w, h, 0xF7, 0, 0))
    data += bytes(c for px in palette for c in px)
    if len(frames) > 1:
        data += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for img in frames:
        data += b"\x21\xF9\x04\x00" + struct.pack("<H", delay) + b"\x00\x00"
        data += b"\x2C" + struct.pack("<HHHHB", 0, 0, w, h, 0)
        data += lzw([palette.index(px) for row in img for px in row])
    data += b"\x3B"
    with open(path, "wb") as f:
        f.write(data)


def button(w, mark):
    rows = []
    for back, fore in ((BLUE, WHITE), (LIGHT, WHITE), (DARK, (0xDD, 0xDD, 0xDD))):
        img = canvas(w, 25, back)
        mark(img, w, fore)
        rows += img
    return rows


def main(folder):
    os.makedirs(folder, exist_ok=True)
    p = lambda name: os.path.join(folder, name)
    png(p("navbar_bg.png"), [[(0x5A - y, 0x7F - y, 0xA8 - y)] for y in range(38)])
    marks = {
        "back": lambda img, w, c: [rect(img, w // 2 - 8 + i, 12 - i // 2, w // 2 - 8 + i, 12 + i // 2, c) for i in range(12)],
        "forward": lambda img, w, c: [rect(img, w // 2 + 4 - i, 12 - i // 2, w // 2 + 4 - i, 12 + i // 2, c) for i in range(12)],
        "reload": lambda img, w, c: disc(img, w // 2, 12, 7, c) or disc(img, w // 2, 12, 4, img[0][0]),
        "message": lambda img, w, c: rect(img, w // 2 - 9, 7, w // 2 + 9, 17, c),
        "config": lambda img, w, c: rect(img, w // 2 - 8, 11, w // 2 + 8, 13, c) or rect(img, w // 2 - 1, 4, w // 2 + 1, 20, c),
        "help": lambda img, w, c: rect(img, w // 2 - 1, 6, w // 2 + 1, 14, c) or rect(img, w // 2 - 1, 17, w // 2 + 1, 19, c),
    }
    for name, width in (("back", 35), ("forward", 35), ("reload", 39), ("message", 39), ("config", 39), ("help", 41)):
        png(p("button_%s.png" % name), button(width, marks[name]))
    abort = []
    for back in ((0xA8, 0x32, 0x32), (0xD0, 0x48, 0x48), (0x70, 0x20, 0x20)):
        img = canvas(19, 19, back)
        for i in range(5, 14):
            img[i][i] = img[i][18 - i] = WHITE
        abort += img
    png(p("button_abort.png"), abort)
    closed = canvas(200, 25, (0x2C, 0x4A, 0x6E))
    rect(closed, 2, 10, 197, 14, (0x4A, 0x6D, 0x96))
    gif(p("loader_closed.gif"), [closed])
    frames = []
    for start in (2, 70, 138):
        img = canvas(200, 25, (0x2C, 0x4A, 0x6E))
        rect(img, start, 10, start + 59, 14, (0x9F, 0xC3, 0xEC))
        frames.append(img)
    gif(p("loader.gif"), frames)
    png(p("bg_footer.png"), [[(0xF2 - y, 0xF2 - y, 0xF2 - y)] for y in range(23)])
    hatch = canvas(23, 23, (0xE0, 0xE0, 0xE0))
    for y in range(23):
        for x in range(23):
            if (x + y) % 4 == 0:
                hatch[y][x] = (0x90, 0x90, 0x90)
    png(p("hatching.png"), hatch)
    globe = canvas(120, 120, WHITE)
    disc(globe, 60, 60, 52, BLUE)
    rect(globe, 8, 59, 112, 61, WHITE)
    rect(globe, 59, 8, 61, 112, WHITE)
    png(p("globe.png"), globe)
    frames = []
    for cx in (40, 100, 160):
        img = canvas(200, 40, WHITE)
        disc(img, cx, 20, 8, BLUE)
        frames.append(img)
    gif(p("loading.gif"), frames, 12)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "shell", "pages"))
