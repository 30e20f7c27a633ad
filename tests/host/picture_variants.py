#!/usr/bin/python3
"""Writes BMP, Targa and PNG files of many variants, as ImageMagick and PIL
write them, and what a usual reader reads from each.

    picture_variants.py FOLDER

For every variant FOLDER gets NAME.bmp, NAME.tga or NAME.png and NAME.rgba (how a
usual reader reads it: width and height as two little-endian 32-bit numbers,
then the pixels, top row first, as red, green, blue, alpha), and a line
"NAME.ext READER" in FOLDER/variants.txt. The reader is PIL, except where PIL
(9.4) reads differently from the other usual readers, ImageMagick and Qt: it
misplaces the literals of 4-bit RLE and drops the fourth byte of a plain
32-bit BMP, where ImageMagick's reading is the reference; and it ignores the
alpha bit of 16-bit pictures, where the reference is PIL's colours with
ImageMagick's alpha ("PIL+ImageMagick"). (5- and 6-bit channels: PIL scales
them as value x 255 / largest value, truncated, for BMP and Targa alike, and
so does ImageMagick for Targa; ImageMagick's BMP reader repeats the bits,
which is one more for some values, and Qt's shifts them, 31 reading as 248.)
For 16-bit PNG channels the readers differ too: PIL keeps the high byte,
ImageMagick (6.9) truncates value / 257, Qt rounds it. The host read PNG
through Qt before and keeps its reading: READER "Qt", no NAME.rgba here, and
the test reads the file with Qt.

NAME.rgba is named after the whole file name (pil-1.bmp.rgba), since one
name comes in several formats.

A few variants that neither tool writes (RLE4, 16-bit Targa, top-down and V4
BMP) are written here byte by byte.
"""
import os
import shutil
import struct
import subprocess
import sys
import zlib

from PIL import Image

FOLDER = sys.argv[1]
CONVERT = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else shutil.which("convert")


def picture(width, height, alpha):
    """A picture whose every channel runs over its whole range."""
    im = Image.new("RGBA", (width, height))
    for y in range(height):
        for x in range(width):
            r = (x * 255) // max(width - 1, 1)
            g = (y * 255) // max(height - 1, 1)
            b = (x * 37 + y * 91) % 256
            a = ((x + y) * 53) % 256 if alpha else 255
            im.putpixel((x, y), (r, g, b, a))
    return im


def source(name, width, height, alpha):
    path = os.path.join(FOLDER, name + ".src.png")
    picture(width, height, alpha).save(path)
    return path


def magick(name, src, args, target):
    out = os.path.join(FOLDER, name)
    subprocess.run([CONVERT, src] + args + [target + out], check=True)
    return out


def remember(path, reader="PIL"):
    with open(os.path.join(FOLDER, "variants.txt"), "a") as f:
        f.write("%s %s\n" % (os.path.basename(path), reader))
    if reader == "Qt":
        return
    with Image.open(path) as im:
        width, height = im.size
        pil = im.convert("RGBA").tobytes() if reader != "ImageMagick" else b""
    magick = subprocess.run([CONVERT, path, "-auto-orient", "-depth", "8", "rgba:-"],
                            check=True, capture_output=True).stdout if reader != "PIL" else b""
    if reader != "PIL+ImageMagick":
        pixels = pil or magick
    else:
        pixels = bytes(magick[i] if i % 4 == 3 else pil[i] for i in range(len(pil)))
    assert len(pixels) == width * height * 4
    with open(path + ".rgba", "wb") as f:
        f.write(struct.pack("<II", width, height))
        f.write(pixels)


def top_down(src_bmp, name):
    """A bottom-up BMP with 24 bits per pixel, turned into a top-down one."""
    data = bytearray(open(src_bmp, "rb").read())
    offset, = struct.unpack_from("<I", data, 10)
    width, height = struct.unpack_from("<ii", data, 18)
    stride = (width * 3 + 3) // 4 * 4
    rows = [data[offset + r * stride: offset + (r + 1) * stride] for r in range(height)]
    struct.pack_into("<i", data, 22, -height)
    data[offset:] = b"".join(reversed(rows))
    out = os.path.join(FOLDER, name)
    open(out, "wb").write(data)
    return out


def v4(src_bmp, name):
    """A BMP with the 124-byte header cut to the 108-byte one before it."""
    data = bytearray(open(src_bmp, "rb").read())
    assert struct.unpack_from("<I", data, 14)[0] == 124
    offset, = struct.unpack_from("<I", data, 10)
    del data[14 + 108:14 + 124]
    struct.pack_into("<I", data, 14, 108)
    struct.pack_into("<I", data, 10, offset - 16)
    struct.pack_into("<I", data, 2, len(data))
    out = os.path.join(FOLDER, name)
    open(out, "wb").write(data)
    return out


def every_value_16(name, green_bits):
    """One row of 16-bit pixels whose channels take every value their bits hold:
    5-5-5 as a plain 16-bit picture, 5-6-5 with bit fields."""
    width = 1 << green_bits
    pixels = [((x % 32) << (5 + green_bits)) | (x << 5) | (31 - x % 32) for x in range(width)]
    row = b"".join(struct.pack("<H", p) for p in pixels)
    compression, masks = (0, b"") if green_bits == 5 else (
        3, struct.pack("<III", 0xF800, 0x07E0, 0x001F))
    header = struct.pack("<IiiHHIIiiII", 40, width, 1, 1, 16, compression, len(row), 0, 0, 0, 0)
    offset = 14 + len(header) + len(masks)
    out = os.path.join(FOLDER, name)
    open(out, "wb").write(b"BM" + struct.pack("<IHHI", offset + len(row), 0, 0, offset) +
                          header + masks + row)
    return out


def png16(width, height, name):
    """16-bit RGBA PNG whose channels take values between the multiples of
    257, so that how 16 bits become 8 shows."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)  # no filter
        for x in range(width):
            for c in range(4):
                raw += struct.pack(">H", (x * 7919 + y * 104729 + c * 15485) % 65536)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    out = os.path.join(FOLDER, name)
    open(out, "wb").write(b"\x89PNG\r\n\x1a\n" +
                          chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 16, 6, 0, 0, 0)) +
                          chunk(b"IDAT", zlib.compress(bytes(raw))) + chunk(b"IEND", b""))
    return out


def rle4(width, height, name):
    """A 4-bit RLE picture: runs, literals of odd and even lengths."""
    colours = [(i * 17, 255 - i * 17, (i * 70) % 256) for i in range(16)]
    codes = bytearray()
    for y in range(height):
        x = 0
        while x < width:
            left = width - x
            if (x + y) % 3 == 0 and left >= 3:
                n = min(left, 5 if y % 2 else 3)
                literal = [(x + y + k) % 16 for k in range(n)]
                packed = bytes((literal[k] << 4) | (literal[k + 1] if k + 1 < n else 0)
                               for k in range(0, n, 2))
                codes += bytes([0, n]) + packed
                if len(packed) % 2:
                    codes += b"\0"
            else:
                n = min(left, 4 + y % 3)
                codes += bytes([n, (y % 16) << 4 | ((y + 5) % 16)])
            x += n
        codes += bytes([0, 0])
    codes[-2:] = bytes([0, 1])
    palette = b"".join(bytes([b, g, r, 0]) for r, g, b in colours)
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 2, len(codes), 2835, 2835,
                         16, 0)
    offset = 14 + len(header) + len(palette)
    data = b"BM" + struct.pack("<IHHI", offset + len(codes), 0, 0, offset) + header + palette
    out = os.path.join(FOLDER, name)
    open(out, "wb").write(data + codes)
    return out


def targa16(width, height, name, alpha_bits, bits=16):
    """Targa with 16-bit colours, bottom-up, from the picture's top bits."""
    im = picture(width, height, True)
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, bits,
                         alpha_bits)
    body = bytearray()
    for y in reversed(range(height)):
        for x in range(width):
            r, g, b, a = im.getpixel((x, y))
            v = (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3) | ((a >= 128) << 15)
            body += struct.pack("<H", v)
    out = os.path.join(FOLDER, name)
    open(out, "wb").write(header + body)
    return out


def main():
    os.makedirs(FOLDER, exist_ok=True)
    open(os.path.join(FOLDER, "variants.txt"), "w").close()
    opaque = source("opaque", 37, 9, False)
    clear = source("clear", 23, 7, True)
    small = source("small", 13, 5, False)

    # BMP from ImageMagick
    remember(magick("im-pal1.bmp", opaque, ["-type", "Bilevel"], "BMP3:"))
    remember(magick("im-pal4.bmp", opaque, ["-colors", "16", "-type", "Palette"], "BMP3:"))
    remember(magick("im-pal8.bmp", opaque, ["-colors", "100", "-type", "Palette"], "BMP3:"))
    for w in (37, 38, 39, 40, 13):
        src = source("rle%d" % w, w, 9, False)
        remember(magick("im-rle8-w%d.bmp" % w, src,
                        ["-colors", "100", "-type", "Palette", "-compress", "RLE"], "BMP3:"))
    remember(magick("im-rgb555.bmp", opaque, ["-define", "bmp:subtype=RGB555"], "BMP:"))
    remember(magick("im-rgb565.bmp", opaque, ["-define", "bmp:subtype=RGB565"], "BMP:"))
    remember(magick("im-argb1555.bmp", clear, ["-define", "bmp:subtype=ARGB1555"], "BMP:"),
             "PIL+ImageMagick")
    remember(every_value_16("bytes-555-every-value.bmp", 5))
    remember(every_value_16("bytes-565-every-value.bmp", 6))
    remember(magick("im-rgb24-v3.bmp", opaque, ["-type", "TrueColor"], "BMP3:"))
    remember(magick("im-rgb24-os2.bmp", small, ["-type", "TrueColor"], "BMP2:"))
    remember(v4(magick("v5-src.bmp", clear, [], "BMP:"), "im-argb32-v4.bmp"))
    remember(magick("im-argb32-v5.bmp", clear, [], "BMP:"))
    remember(magick("im-rgb24-v5.bmp", opaque, ["-type", "TrueColor"], "BMP:"))
    remember(top_down(magick("td-src.bmp", opaque, ["-type", "TrueColor"], "BMP3:"),
                      "im-rgb24-top-down.bmp"))

    # BMP from PIL
    im = Image.open(opaque).convert("RGB")
    for mode in ("1", "L", "P", "RGB"):
        path = os.path.join(FOLDER, "pil-%s.bmp" % mode)
        im.convert(mode).save(path)
        remember(path)
    path = os.path.join(FOLDER, "pil-RGBA.bmp")
    Image.open(clear).save(path)
    remember(path, "ImageMagick")
    for w in (9, 10, 11, 12):
        remember(rle4(w, 4, "rle4-w%d.bmp" % w), "ImageMagick")

    # Targa from ImageMagick
    remember(magick("im-24.tga", opaque, ["-type", "TrueColor"], "TGA:"))
    remember(magick("im-32.tga", clear, [], "TGA:"))
    remember(magick("im-24-rle.tga", opaque, ["-type", "TrueColor", "-compress", "RLE"], "TGA:"))
    remember(magick("im-32-rle.tga", clear, ["-compress", "RLE"], "TGA:"))
    remember(magick("im-mapped.tga", opaque, ["-colors", "100", "-type", "Palette"], "TGA:"))
    remember(magick("im-mapped-rle.tga", opaque,
                    ["-colors", "100", "-type", "Palette", "-compress", "RLE"], "TGA:"))
    remember(magick("im-grey.tga", opaque, ["-type", "Grayscale"], "TGA:"))
    remember(magick("im-grey-rle.tga", opaque, ["-type", "Grayscale", "-compress", "RLE"],
                    "TGA:"))

    # Targa from PIL
    rgba = Image.open(clear)
    variants = {
        "pil-rgb.tga": (rgba.convert("RGB"), {}),
        "pil-rgba.tga": (rgba, {}),
        "pil-rgba-rle.tga": (rgba, {"compression": "tga_rle"}),
        "pil-rgba-top.tga": (rgba, {"orientation": 1}),
        "pil-rgb-rle-top.tga": (rgba.convert("RGB"), {"compression": "tga_rle",
                                                       "orientation": 1}),
        "pil-rgb-id.tga": (rgba.convert("RGB"), {"id_section": b"Wexfield test picture"}),
        "pil-grey.tga": (rgba.convert("L"), {}),
        "pil-grey-alpha.tga": (rgba.convert("LA"), {}),
        "pil-grey-alpha-rle.tga": (rgba.convert("LA"), {"compression": "tga_rle"}),
        "pil-mapped.tga": (rgba.convert("RGB").convert("P"), {}),
        "pil-mapped-rle-top.tga": (rgba.convert("RGB").convert("P"),
                                   {"compression": "tga_rle", "orientation": 1}),
    }
    for name, (image, options) in variants.items():
        path = os.path.join(FOLDER, name)
        image.save(path, **options)
        remember(path)
    # PNG from ImageMagick and PIL
    remember(magick("im-rgba16.png", clear, ["-depth", "16"], "PNG64:"), "Qt")
    remember(magick("im-rgb16.png", opaque, ["-depth", "16"], "PNG48:"), "Qt")
    remember(magick("im-interlaced.png", clear, ["-interlace", "PNG"], "PNG32:"))
    remember(magick("im-grey2.png", opaque, ["-colorspace", "Gray", "-depth", "2"], "PNG:"))
    remember(magick("im-palette.png", clear, ["-colors", "50"], "PNG8:"))
    grey16 = Image.new("I", (19, 5))
    grey16.putdata([(i * 7919) % 65536 for i in range(19 * 5)])
    for mode, image in (("1", rgba.convert("1")), ("L", rgba.convert("L")),
                        ("LA", rgba.convert("LA")), ("P", rgba.convert("RGB").convert("P")),
                        ("RGB", rgba.convert("RGB")), ("RGBA", rgba)):
        path = os.path.join(FOLDER, "pil-%s.png" % mode)
        image.save(path)
        remember(path)
    path = os.path.join(FOLDER, "pil-RGB-transparent-colour.png")
    rgba.convert("RGB").save(path, transparency=rgba.convert("RGB").getpixel((3, 2)))
    remember(path)
    path = os.path.join(FOLDER, "pil-P-transparent.png")
    rgba.convert("RGB").convert("P").save(path, transparency=0)
    remember(path)
    path = os.path.join(FOLDER, "pil-I16.png")
    grey16.save(path)
    remember(path, "Qt")
    remember(png16(13, 5, "bytes-rgba16.png"), "Qt")

    remember(targa16(11, 4, "bytes-16-alpha.tga", 1), "PIL+ImageMagick")
    remember(targa16(11, 4, "bytes-16-noalpha.tga", 0))


main()
