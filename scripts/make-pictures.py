#!/usr/bin/env python3
"""Draws the framework's small pictures ("im_" names) and writes them where
kalo-uiframework-widgets embeds them: bitmap resources under "#2", raw
BMP or PNG data under RCDATA. Run from the tree's top folder."""
import os
import struct
import zlib

ROOT = os.path.join("resources", "kalo-uiframework-widgets")
FUCHSIA = (255, 0, 255)
BLACK = (0, 0, 0)
RED = (192, 0, 0)
WHITE = (255, 255, 255)
OCHRE = (224, 176, 48)


def canvas(size, colour=FUCHSIA):
    return [[colour] * size for _ in range(size)]


def bmp(rows):
    """A 24-bit BMP: rows stored bottom-up, each padded to four bytes."""
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) & ~3
    pixels = b""
    for row in reversed(rows):
        line = b"".join(bytes((b, g, r)) for (r, g, b) in row)
        pixels += line + b"\0" * (stride - len(line))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    offset = 14 + len(info)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + pixels


def png(rows):
    """An 8-bit RGB PNG without interlacing."""
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def three_lines():
    rows = canvas(16)
    for y in (4, 7, 10):
        for x in range(3, 13):
            rows[y][x] = rows[y + 1][x] = BLACK
    return rows


def close_cross():
    rows = canvas(16)
    for i in range(4, 12):
        rows[i][i] = rows[i][15 - i] = RED
    return rows


def ellipsis():
    rows = canvas(16)
    for x in (3, 7, 11):
        for dx in (0, 1):
            rows[10][x + dx] = rows[11][x + dx] = BLACK
    return rows


def magnifier():
    """A ring with its glass and a handle down to the right."""
    rows = canvas(16)
    for y in range(16):
        for x in range(16):
            d = ((x - 6) ** 2 + (y - 6) ** 2) ** 0.5
            if 3.6 <= d <= 5.0:
                rows[y][x] = BLACK
            elif d < 3.6:
                rows[y][x] = WHITE
    for i in range(10, 15):
        rows[i][i] = rows[i][i - 1] = BLACK
    return rows


def pen():
    """A pencil from the bottom left up to the right."""
    rows = canvas(16)
    for i in range(3, 13):
        rows[15 - i][i] = rows[15 - i][i + 1] = BLACK
        rows[14 - i][i] = OCHRE
    rows[13][2] = rows[14][1] = BLACK
    return rows


GREY = (128, 128, 128)


def tree_box(sign):
    """The node of a code-table tree: a grey square on a clear margin, with
    a plus, a minus or nothing inside (13 x 13)."""
    rows = canvas(13)
    for y in range(1, 12):
        for x in range(1, 12):
            rows[y][x] = GREY if x in (1, 11) or y in (1, 11) else WHITE
    if sign:
        for x in range(3, 10):
            rows[6][x] = BLACK
    if sign == "+":
        for y in range(3, 10):
            rows[y][6] = BLACK
    return rows


def tree_leaf():
    """A leaf of the tree: a smaller empty square."""
    rows = canvas(13)
    for y in range(3, 10):
        for x in range(3, 10):
            rows[y][x] = GREY if x in (3, 9) or y in (3, 9) else WHITE
    return rows


def tree_dot():
    """One level of indentation."""
    rows = canvas(13)
    for y in range(5, 8):
        for x in range(5, 8):
            rows[y][x] = BLACK
    return rows


def request_tree():
    """The request designer's picture: a tree of three boxes, a list above
    two conditions hung on its stem."""
    rows = canvas(16)

    def box(left, top, fill):
        for y in range(top, top + 4):
            for x in range(left, left + 5):
                edge = x in (left, left + 4) or y in (top, top + 3)
                rows[y][x] = BLACK if edge else fill

    box(1, 1, OCHRE)
    for y in range(5, 13):
        rows[y][3] = BLACK
    for y in (7, 12):
        for x in range(4, 8):
            rows[y][x] = BLACK
    box(8, 5, WHITE)
    box(8, 10, WHITE)
    return rows


BLUE = (0, 64, 192)


def undo_arrow():
    """Undo: a stroke bent back to the left, its head pointing left."""
    rows = canvas(16)
    for y in range(16):
        for x in range(16):
            d = ((x - 8) ** 2 + (y - 9) ** 2) ** 0.5
            if 3.5 <= d <= 5.2 and (y >= 9 or x >= 8):
                rows[y][x] = BLUE
    for dy in range(-3, 4):  # the head, at the upper stroke's left end
        for dx in range(0, 4 - abs(dy)):
            rows[4 + dy][4 + dx] = BLUE
    return rows


def window_caption():
    """Renaming a window: a window whose title bar holds a text caret."""
    rows = canvas(16)
    for y in range(2, 14):
        for x in range(1, 15):
            edge = x in (1, 14) or y in (2, 13)
            rows[y][x] = BLACK if edge else (BLUE if y < 6 else WHITE)
    for y in range(3, 6):
        rows[y][4] = WHITE
    for x in (3, 5):
        rows[3][x] = rows[5][x] = WHITE
    for x in range(6, 12):
        rows[4][x] = WHITE
    return rows


def colour_dot(fill):
    """A disc of the row colour with a dark rim: the legend of a colouring."""
    rows = canvas(16)
    for y in range(16):
        for x in range(16):
            d = (x - 7.5) ** 2 + (y - 7.5) ** 2
            if d <= 30:
                rows[y][x] = fill
            elif d <= 42:
                rows[y][x] = (64, 64, 64)
    return rows


def error_mark():
    """A red disc with a white exclamation mark."""
    rows = colour_dot(RED)
    for y in range(3, 10):
        rows[y][7] = rows[y][8] = WHITE
    for y in (11, 12):
        rows[y][7] = rows[y][8] = WHITE
    return rows


def padlock():
    """A padlock: an ochre body under a grey shackle."""
    rows = canvas(16)
    for y in range(7, 15):
        for x in range(3, 13):
            rows[y][x] = BLACK if y in (7, 14) or x in (3, 12) else OCHRE
    for y in range(2, 7):
        rows[y][5] = rows[y][10] = (96, 96, 96)
    for x in range(5, 11):
        rows[2][x] = (96, 96, 96)
    rows[10][7] = rows[10][8] = rows[11][7] = rows[11][8] = BLACK
    return rows


def write(kind, name, data, root=ROOT):
    folder = os.path.join(root, kind)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


write("#2", "im_ThreeLines", bmp(three_lines()))
write("RCDATA", "im_Close", png(close_cross()))
write("RCDATA", "im_Ellipsis", bmp(ellipsis()))
write("RCDATA", "im_Magnifier", bmp(magnifier()))
write("RCDATA", "im_Pen", bmp(pen()))
write("#2", "im_buttonplus", bmp(tree_box("+")))
write("#2", "im_buttonminus", bmp(tree_box("-")))
write("#2", "im_buttonBOX", bmp(tree_leaf()))
write("#2", "im_dot", bmp(tree_dot()))
write("RCDATA", "imConstructor", png(request_tree()))
write("RCDATA", "im_Undo", png(undo_arrow()))
write("RCDATA", "im_Rename", png(window_caption()))

# The program's own pictures: the legends of the registration lists' colours
# and status icons.
APP = os.path.join("resources", "kalo-app")
write("RCDATA", "icon_color_normal", png(colour_dot(WHITE)), APP)
write("RCDATA", "icon_color_error", png(colour_dot((255, 175, 175))), APP)
write("RCDATA", "icon_color_warning", png(colour_dot((255, 255, 197))), APP)
write("RCDATA", "icon_registration_haserrors", png(error_mark()), APP)
write("RCDATA", "icon_registration_lock", png(padlock()), APP)
