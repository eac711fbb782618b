#!/usr/bin/python3
"""Builds the files of assets/ from unpacked font packages.

Called by scripts/make-assets.sh, which fetches the packages; see assets/README.md.

    make-assets.py JOST_PACKAGE_DIR ICONS_PACKAGE_DIR ASSETS_DIR

JOST_PACKAGE_DIR   the unpacked npm package @expo-google-fonts/jost (static TTFs)
ICONS_PACKAGE_DIR  the unpacked npm package @fontsource/material-icons-outlined
ASSETS_DIR         where to write (normally assets/)

Every output is deterministic: running it twice on the same packages gives the
same bytes (no time stamps are written).
"""

import io
import math
import os
import shutil
import struct
import sys
import zlib

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.misc.timeTools import timestampFromString
from fontTools.ttLib import TTFont
from PIL import Image, ImageDraw, ImageFilter

# --------------------------------------------------------------------------- Jost

# weight -> (file name in the npm package, style name written into the font)
JOST_WEIGHTS = {
    300: ("300Light/Jost_300Light.ttf", "Light"),
    400: ("400Regular/Jost_400Regular.ttf", "Regular"),
    500: ("500Medium/Jost_500Medium.ttf", "Medium"),
    600: ("600SemiBold/Jost_600SemiBold.ttf", "SemiBold"),
    700: ("700Bold/Jost_700Bold.ttf", "Bold"),
}


def open_jost(pkg, weight):
    rel = JOST_WEIGHTS[weight][0]
    font = TTFont(os.path.join(pkg, rel), recalcTimestamp=False)
    if font["OS/2"].usWeightClass != weight:
        sys.exit(f"make-assets: {rel} has weight {font['OS/2'].usWeightClass}, expected {weight}")
    if not has_feature(font, "tnum"):
        sys.exit(f"make-assets: {rel} lacks the tnum feature")
    return font


def set_family(font, family, style):
    """Writes family and style into the legacy (IDs 1, 2) and the typographic
    (IDs 16, 17) names alike."""
    name = font["name"]
    for rec in list(name.names):
        if rec.nameID in (1, 2, 16, 17):
            name.removeNames(nameID=rec.nameID, platformID=rec.platformID)
    name.setName(family, 1, 3, 1, 0x409)
    name.setName(style, 2, 3, 1, 0x409)
    name.setName(family, 16, 3, 1, 0x409)
    name.setName(style, 17, 3, 1, 0x409)


def make_jost(pkg, out_dir):
    """Copies the static Jost instances, with "Jost" as the family of every one.

    Google's static instances put the weight into the legacy family name
    ("Jost Light", nameID 1) and "Jost" only into the typographic family
    (nameID 16). Some font back ends read only nameID 1, so it is set to
    "Jost" and the weight goes into the subfamily (nameID 2). Outlines,
    metrics and OpenType features (tnum among them) are untouched.
    """
    written = []
    for weight, (_, style) in sorted(JOST_WEIGHTS.items()):
        font = open_jost(pkg, weight)
        set_family(font, "Jost", style)
        path = os.path.join(out_dir, f"Jost-{style}.ttf")
        font.save(path)
        written.append(path)
    return written


# The weights of "Jost Tabular": the player's timer uses Light, time columns
# in text use Regular.
JOST_TABULAR_WEIGHTS = (300, 400)
DIGITS = range(0x30, 0x3A)


def tnum_substitutions(font):
    """glyph name -> glyph name: the single substitutions of the GSUB tnum feature."""
    gsub = font["GSUB"].table
    mapping = {}
    for fr in gsub.FeatureList.FeatureRecord:
        if fr.FeatureTag != "tnum":
            continue
        for index in fr.Feature.LookupListIndex:
            lookup = gsub.LookupList.Lookup[index]
            for sub in lookup.SubTable:
                if lookup.LookupType == 7:  # extension: the real subtable is inside
                    sub = sub.ExtSubTable
                if sub.LookupType != 1:
                    sys.exit(f"make-assets: tnum lookup {index} is of type {sub.LookupType}, not a single substitution")
                mapping.update(sub.mapping)
    return mapping


def tabular_digit_glyphs(font):
    """code point -> glyph name: the glyph tnum puts in place of each digit."""
    cmap = font.getBestCmap()
    subst = tnum_substitutions(font)
    glyphs = {cp: subst.get(cmap.get(cp)) for cp in DIGITS}
    missing = [chr(cp) for cp, g in glyphs.items() if g is None]
    if missing:
        sys.exit(f"make-assets: tnum has no substitute for the digits {missing}")
    return glyphs


def make_jost_tabular(pkg, out_dir):
    """Builds "Jost Tabular": Jost with the tnum feature frozen in. The cmap
    maps the digits U+0030..U+0039 straight to the glyphs tnum substitutes,
    so the digits are of equal width without any feature being switched on
    (Qt before 6.6 cannot switch OpenType features on). Only the digits'
    cmap entries and the names differ from Jost."""
    written = []
    for weight in JOST_TABULAR_WEIGHTS:
        style = JOST_WEIGHTS[weight][1]
        font = open_jost(pkg, weight)
        glyphs = tabular_digit_glyphs(font)
        for table in font["cmap"].tables:
            if table.isUnicode():
                table.cmap.update(glyphs)
        set_family(font, "Jost Tabular", style)
        name = font["name"]
        version = name.getDebugName(5).replace("Version ", "")
        ps = f"JostTabular-{style}"
        name.setName(f"{version};{ps}", 3, 3, 1, 0x409)
        name.setName(f"Jost Tabular {style}", 4, 3, 1, 0x409)
        name.setName(ps, 6, 3, 1, 0x409)
        name.setName("Jost with its tabular figures as the default digits.", 10, 3, 1, 0x409)
        path = os.path.join(out_dir, f"{ps}.ttf")
        font.save(path)
        written.append(path)
    return written


def has_feature(font, tag):
    return any(
        fr.FeatureTag == tag
        for table in ("GSUB", "GPOS")
        if table in font
        for fr in font[table].table.FeatureList.FeatureRecord
    )


# ------------------------------------------------------------------------ Customs

ICONS_WOFF2 = "files/material-icons-outlined-latin-400-normal.woff2"

# code point -> Material icon name (glyph name in the source font)
CUSTOMS_MAP = {
    0xE800: "movie",        # films tab
    0xE801: "album",        # albums tab
    0xE826: "history",      # history tab
    0xE827: "live_tv",      # shows tab
    0xE84C: "search",       # search button
    0xE84D: "settings",     # settings button
    0xE874: "volume_off",   # volume at or below 0
    0xE873: "volume_mute",  # volume above 0 and below 20 (speaker, no wave)
    0xE875: "volume_down",  # volume from 20 to below 50 (one wave)
    0xE876: "volume_down",  # volume from 50 to below 90 (the source has no middle level)
    0xE877: "volume_up",    # volume 90 and above (two waves)
    0xE900: "auto_awesome_mosaic",  # empty-state picture
    # From here on the code points are the icons' own in Material Icons.
    0xEAF3: "file_open",    # attach a lyric file (text player)
    0xE3C9: "edit",         # edit
    0xEA51: "sports_baseball",  # settings page, first status row
    0xF8EE: "dataset",      # settings page, second status row
    0xE161: "save",         # save (lyric editor)
    0xE5C9: "cancel",       # cancel (lyric editor)
    0xE5D0: "fullscreen",   # player controls: fill the screen
    0xE5D1: "fullscreen_exit",  # player controls: leave full screen
}

# The source font's own build date, so that the output does not change from run to run.
FIXED_TIME = timestampFromString("Tue Aug  2 22:00:24 2022")


def make_customs(pkg, out_path):
    """Builds the icon font "Customs": TrueType outlines converted from the
    CFF outlines of Material Icons Outlined, only the glyphs listed in
    CUSTOMS_MAP, reached only through a plain cmap (no ligatures)."""
    src = TTFont(os.path.join(pkg, ICONS_WOFF2))
    upm = src["head"].unitsPerEm
    glyphset = src.getGlyphSet()
    names = sorted(set(CUSTOMS_MAP.values()))
    missing = [n for n in names if n not in glyphset]
    if missing:
        sys.exit(f"make-assets: icons missing from the source font: {missing}")

    glyphs = {".notdef": TTGlyphPen(None).glyph()}
    for n in names:
        pen = TTGlyphPen(None)
        # CFF contours run the other way round from TrueType ones.
        glyphset[n].draw(Cu2QuPen(pen, max_err=0.25, reverse_direction=True))
        glyphs[n] = pen.glyph()

    order = [".notdef"] + names
    fb = FontBuilder(upm, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(dict(CUSTOMS_MAP))
    fb.setupGlyf(glyphs)
    glyf = fb.font["glyf"]
    advance = {n: src["hmtx"][n][0] for n in names}
    advance[".notdef"] = upm
    metrics = {}
    for n in order:
        g = glyf[n]
        g.recalcBounds(glyf)
        metrics[n] = (advance[n], getattr(g, "xMin", 0))
    fb.setupHorizontalMetrics(metrics)
    sh, so = src["hhea"], src["OS/2"]
    fb.setupHorizontalHeader(ascent=sh.ascent, descent=sh.descent, lineGap=sh.lineGap)
    version = src["name"].getDebugName(5) or ""
    fb.setupNameTable({
        "copyright": "Copyright 2019 Google LLC. All Rights Reserved.",
        "familyName": "Customs",
        "styleName": "Regular",
        "uniqueFontIdentifier": "Customs-Regular 1.000",
        "fullName": "Customs Regular",
        "psName": "Customs-Regular",
        "version": f"Version 1.000; glyphs of Material Icons Outlined {version}",
        "description": "Vorlane's icon font: a few Material Icons Outlined glyphs "
                       "remapped to the code points the application uses.",
        "licenseDescription": "Licensed under the Apache License, Version 2.0",
        "licenseInfoURL": "https://www.apache.org/licenses/LICENSE-2.0",
    }, mac=False)
    fb.setupOS2(
        sTypoAscender=so.sTypoAscender, sTypoDescender=so.sTypoDescender,
        sTypoLineGap=so.sTypoLineGap, usWinAscent=so.usWinAscent,
        usWinDescent=so.usWinDescent, usWeightClass=400, fsType=0,
        achVendID="VRLN", xAvgCharWidth=upm,
        usFirstCharIndex=min(CUSTOMS_MAP), usLastCharIndex=max(CUSTOMS_MAP),
        ulUnicodeRange1=0, ulUnicodeRange2=1 << (60 - 32),  # bit 60: private use area
        ulUnicodeRange3=0, ulUnicodeRange4=0, fsSelection=0x40,
    )
    fb.setupPost()
    fb.setupMaxp()
    head = fb.font["head"]
    head.created = head.modified = FIXED_TIME
    head.fontRevision = 1.0
    fb.font.recalcTimestamp = False
    fb.save(out_path)
    return out_path


# ---------------------------------------------------------------------- pictures

def png_bytes(img, srgb):
    """Encodes img as PNG: IHDR, [sRGB], IDAT, IEND and nothing else."""
    raw = io.BytesIO()
    img.save(raw, "PNG", optimize=True)
    data = raw.getvalue()
    chunks = []
    pos = 8
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        ctype = data[pos + 4:pos + 8]
        chunks.append((ctype, data[pos + 8:pos + 8 + length]))
        pos += 12 + length
    idat = b"".join(body for ctype, body in chunks if ctype == b"IDAT")
    ihdr = next(body for ctype, body in chunks if ctype == b"IHDR")

    def chunk(ctype, body):
        return struct.pack(">I", len(body)) + ctype + body + struct.pack(">I", zlib.crc32(ctype + body))

    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr)
    if srgb:
        out += chunk(b"sRGB", b"\x00")  # rendering intent: perceptual
    out += chunk(b"IDAT", idat) + chunk(b"IEND", b"")
    return out


def make_brokenglass(path):
    """A grey picture placeholder (frame, hill and sun) split by a crack, on transparency."""
    S = 8  # supersampling factor
    W = 100 * S
    img = Image.new("RGBA", (W, W), (0, 0, 0, 0))

    def p(x, y):
        return (round(x * S), round(y * S))

    # The picture, drawn whole on its own layer, then cut in two along the crack.
    pic = Image.new("RGBA", (W, W), (0, 0, 0, 0))
    d = ImageDraw.Draw(pic)
    frame = (14, 20, 86, 80)
    d.rounded_rectangle([p(frame[0], frame[1]), p(frame[2], frame[3])], radius=6 * S,
                        fill=(120, 120, 120, 255))
    d.rounded_rectangle([p(frame[0] + 5, frame[1] + 5), p(frame[2] - 5, frame[3] - 5)], radius=2 * S,
                        fill=(205, 205, 205, 255))
    d.ellipse([p(27, 30), p(39, 42)], fill=(150, 150, 150, 255))  # sun
    d.polygon([p(19, 75), p(40, 50), p(52, 63), p(64, 46), p(81, 75)], fill=(150, 150, 150, 255))  # hills

    # Jagged crack from the top edge to the bottom edge.
    crack = [(54, 12), (49, 33), (57, 44), (47, 58), (53, 70), (46, 88)]
    left_poly = [p(0, 0)] + [p(x, y) for x, y in crack] + [p(0, 100)]
    mask_left = Image.new("L", (W, W), 0)
    ImageDraw.Draw(mask_left).polygon(left_poly, fill=255)
    mask_right = Image.eval(mask_left, lambda v: 255 - v)

    # The two halves drift apart, leaving a gap, and one shard drops out of it.
    def half(mask, dx, dy):
        h = Image.new("RGBA", (W, W), (0, 0, 0, 0))
        h.paste(pic, (0, 0), mask)
        return h.transform(h.size, Image.AFFINE, (1, 0, -dx * S, 0, 1, -dy * S), resample=Image.NEAREST)

    left = half(mask_left, -3, -1)
    right = half(mask_right, 3, 1)
    img.alpha_composite(left)
    img.alpha_composite(right)
    d = ImageDraw.Draw(img)
    d.polygon([p(48, 85), p(56, 83), p(51, 93)], fill=(120, 120, 120, 255))

    img = img.resize((100, 100), Image.LANCZOS)
    # Few distinct values keep the file small: grey and alpha levels in coarse steps.
    px = img.load()
    for y in range(100):
        for x in range(100):
            r, g, b, a = px[x, y]
            if a < 16:
                px[x, y] = (0, 0, 0, 0)
            else:
                v = round(r / 15) * 15
                px[x, y] = (v, v, v, min(255, round(a / 51) * 51))
    with open(path, "wb") as f:
        f.write(png_bytes(img, srgb=True))
    return path


def make_vorlane_icon(path):
    """The product logo: a rounded tile with a night-blue to violet gradient,
    a rounded play triangle and a sound wave under it. RGB, no
    alpha: the corners outside the tile are black, the colour of the page."""
    S = 4
    W = 256 * S
    # Smooth diagonal gradient.
    grad = Image.new("RGB", (256, 256))
    gp = grad.load()
    c0 = (22, 26, 64)     # top left
    c1 = (92, 38, 150)    # bottom right
    for y in range(256):
        for x in range(256):
            t = (x + y) / 510
            t = t * t * (3 - 2 * t)
            gp[x, y] = tuple(round(a + (b - a) * t) for a, b in zip(c0, c1))
    grad = grad.resize((W, W), Image.BICUBIC)

    img = Image.new("RGB", (W, W), (0, 0, 0))
    tile = Image.new("L", (W, W), 0)
    ImageDraw.Draw(tile).rounded_rectangle([8 * S, 8 * S, 248 * S - 1, 248 * S - 1], radius=56 * S, fill=255)
    img.paste(grad, (0, 0), tile)

    # Soft glow behind the triangle.
    glow = Image.new("L", (W, W), 0)
    ImageDraw.Draw(glow).ellipse([70 * S, 70 * S, 186 * S, 186 * S], fill=45)
    glow = glow.filter(ImageFilter.GaussianBlur(28 * S))
    img.paste(Image.new("RGB", (W, W), (140, 110, 255)), (0, 0), Image.composite(glow, Image.new("L", (W, W), 0), tile))

    # Sound wave under the triangle: a sine line fading out towards both ends.
    wave = Image.new("L", (W, W), 0)
    wd = ImageDraw.Draw(wave)
    for i in range(0, 160):
        x0, x1 = 48 + i, 49 + i
        env0 = math.sin(math.pi * i / 160) ** 2
        env1 = math.sin(math.pi * (i + 1) / 160) ** 2
        y0 = 192 + 11 * env0 * math.sin(2 * math.pi * i / 40)
        y1 = 192 + 11 * env1 * math.sin(2 * math.pi * (i + 1) / 40)
        shade = round(255 * min(1.0, 2.5 * math.sin(math.pi * (i + 0.5) / 160)))
        wd.line([(x0 * S, y0 * S), (x1 * S, y1 * S)], fill=shade, width=5 * S)
        wd.ellipse([x1 * S - 2.5 * S, y1 * S - 2.5 * S, x1 * S + 2.5 * S, y1 * S + 2.5 * S], fill=shade)
    img.paste(Image.new("RGB", (W, W), (64, 214, 236)), (0, 0), wave)

    # Play triangle with rounded corners (a thick outline with round joins over a fill).
    tri = [(106, 66), (106, 152), (180, 109)]
    tri = [(x * S, y * S) for x, y in tri]
    r = 12 * S
    shape = Image.new("L", (W, W), 0)
    sd = ImageDraw.Draw(shape)
    sd.polygon(tri, fill=255)
    sd.line(tri + [tri[0]], fill=255, width=2 * r, joint="curve")
    for x, y in tri:
        sd.ellipse([x - r, y - r, x + r, y + r], fill=255)
    # Slight vertical gradient on the triangle: white to a pale lilac.
    tfill = Image.new("RGB", (W, W))
    tdraw = ImageDraw.Draw(tfill)
    for y in range(W):
        t = min(1.0, max(0.0, (y - 60 * S) / (110 * S)))
        tdraw.line([(0, y), (W, y)], fill=tuple(round(a + (b - a) * t) for a, b in zip((255, 255, 255), (206, 192, 255))))
    img.paste(tfill, (0, 0), shape)

    img = img.resize((256, 256), Image.LANCZOS)
    with open(path, "wb") as f:
        f.write(png_bytes(img, srgb=False))
    return path


# ------------------------------------------------------------------------ checks

def png_header(path):
    with open(path, "rb") as f:
        data = f.read()
    width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
    return width, height, depth, colour, b"sRGB" in data[:64]


def check(out):
    """Reopens what was written and stops with an error if anything is off."""
    fonts = os.path.join(out, "fonts")
    errors = []
    for style in (s for _, s in JOST_WEIGHTS.values()):
        f = TTFont(os.path.join(fonts, f"Jost-{style}.ttf"))
        if f["name"].getDebugName(1) != "Jost" or f["name"].getDebugName(16) != "Jost":
            errors.append(f"Jost-{style}.ttf: family is not Jost")
        if not has_feature(f, "tnum"):
            errors.append(f"Jost-{style}.ttf: no tnum feature")
    for weight in JOST_TABULAR_WEIGHTS:
        style = JOST_WEIGHTS[weight][1]
        file = f"JostTabular-{style}.ttf"
        plain = TTFont(os.path.join(fonts, f"Jost-{style}.ttf"))
        f = TTFont(os.path.join(fonts, file))
        if f["name"].getDebugName(1) != "Jost Tabular" or f["name"].getDebugName(16) != "Jost Tabular":
            errors.append(f"{file}: family is not Jost Tabular")
        if f["OS/2"].usWeightClass != weight:
            errors.append(f"{file}: weight is not {weight}")
        cmap, plain_cmap = f.getBestCmap(), plain.getBestCmap()
        expected = dict(plain_cmap)
        expected.update(tabular_digit_glyphs(plain))
        if cmap != expected:
            errors.append(f"{file}: cmap is not Jost's with the digits mapped to their tnum glyphs")
        advances = {f["hmtx"][cmap[cp]][0] for cp in DIGITS}
        if len(advances) != 1:
            errors.append(f"{file}: digits of different widths {sorted(advances)}")
    c = TTFont(os.path.join(fonts, "Customs.ttf"))
    if c["name"].getDebugName(1) != "Customs":
        errors.append("Customs.ttf: family is not Customs")
    cmap = c.getBestCmap()
    if cmap != CUSTOMS_MAP:
        errors.append(f"Customs.ttf: cmap {sorted(cmap.items())} differs from {sorted(CUSTOMS_MAP.items())}")
    for n in set(CUSTOMS_MAP.values()):
        if c["glyf"][n].numberOfContours <= 0:
            errors.append(f"Customs.ttf: glyph {n} is empty")
    # width, height, bit depth, colour type (6 = RGBA, 2 = RGB), sRGB chunk
    if png_header(os.path.join(out, "brokenglass.png")) != (100, 100, 8, 6, True):
        errors.append("brokenglass.png is not 100x100 8-bit RGBA with sRGB")
    if png_header(os.path.join(out, "vorlaneIcon.png"))[:4] != (256, 256, 8, 2):
        errors.append("vorlaneIcon.png is not 256x256 8-bit RGB")
    if errors:
        sys.exit("make-assets: " + "\n".join(errors))
    print("checked: family names, tnum, tabular digits, Customs code points, picture formats")


def make_vorlane_ico(png_path, path):
    """The product logo as a Windows icon (the executable's icon resource):
    one 256x256 image stored as the PNG itself, which icons may hold since
    Windows Vista. Width and height 0 in the directory entry mean 256."""
    with open(png_path, "rb") as f:
        png = f.read()
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 32, len(png), 6 + 16)
    with open(path, "wb") as f:
        f.write(header + entry + png)
    return path


# ------------------------------------------------------------------------ main

def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    jost_pkg, icons_pkg, out = sys.argv[1:]
    fonts = os.path.join(out, "fonts")
    lic = os.path.join(out, "LICENSES")
    os.makedirs(fonts, exist_ok=True)
    os.makedirs(lic, exist_ok=True)
    for p in make_jost(jost_pkg, fonts) + make_jost_tabular(jost_pkg, fonts):
        print("wrote", p)
    print("wrote", make_customs(icons_pkg, os.path.join(fonts, "Customs.ttf")))
    print("wrote", make_brokenglass(os.path.join(out, "brokenglass.png")))
    print("wrote", make_vorlane_icon(os.path.join(out, "vorlaneIcon.png")))
    print("wrote", make_vorlane_ico(os.path.join(out, "vorlaneIcon.png"), os.path.join(out, "vorlaneIcon.ico")))
    shutil.copyfile(os.path.join(jost_pkg, "LICENSE_FONT"), os.path.join(lic, "Jost-OFL-1.1.txt"))
    shutil.copyfile(os.path.join(icons_pkg, "LICENSE"), os.path.join(lic, "fontsource-material-icons-outlined-LICENSE.txt"))
    shutil.copyfile("/usr/share/common-licenses/Apache-2.0", os.path.join(lic, "MaterialIcons-Apache-2.0.txt"))
    print("wrote", lic)
    check(out)


if __name__ == "__main__":
    main()
