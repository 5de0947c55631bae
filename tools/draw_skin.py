#!/usr/bin/python3
"""Draws movani setup's artwork: the skin images (res/skin/<id>.png) and the
application icon (res/icon/setup.ico).

    tools/draw_skin.py [SKIN_DIR [ICON_FILE]]      (defaults: res/skin res/icon/setup.ico)

Needs Pillow and the WenQuanYi Micro Hei font. On Debian:
    apt-get install -y python3-pil fonts-wqy-microhei
Run it with Debian's own Python (/usr/bin/python3), which is where python3-pil lives.

The output depends only on this file, Pillow and the font, so redrawing on the same
system gives byte-identical files. Shapes are drawn 4x larger and scaled down for smooth
edges; small lettering is rendered at its real size so that it stays crisp.

How the program uses the pictures shapes them:
- Buttons, the check box, links and the right end of the progress bar are composed over
  white and shown with white keyed out. Their outside is fully transparent (or pure white
  in the images without alpha), and nothing meant to be seen is pure white.
- The dialog background (215) and the finish notice (225) are blended as stored onto an
  undrawn surface and clipped by a window region that cuts two or three pixels off each
  corner, so every pixel that can be seen is fully opaque.
- The progress bar is assembled from pieces (213, 218-223) at fixed page positions; the
  pieces are cut from one drawing of the whole bar so that they join without seams.
"""

import io
import math
import os
import random
import struct
import sys
import zlib

from PIL import Image, ImageChops, ImageDraw, ImageFont

FONT_FILE = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
SS = 4  # supersampling factor for shapes

# ---------------------------------------------------------------- palette
PAGE = (248, 250, 248)          # page background, light grey-white
PAGE_BORDER = (52, 164, 52)     # one-pixel frame of the page
TEXT_GREEN = (13, 150, 13)      # the kit's text green
DEEP_GREEN = (10, 118, 22)
PALE_GREEN = (200, 225, 200)
GREY_TEXT = (118, 126, 120)
SOFT_GREY = (150, 157, 152)
NEAR_WHITE = (252, 254, 252)    # "white" lettering inside keyed images: pure white would vanish

# green buttons: (top, bottom, border) for normal and hover
GREEN_BTN = ((82, 196, 82), (22, 148, 30), (16, 126, 24))
GREEN_BTN_HOT = ((112, 216, 112), (40, 172, 48), (26, 150, 34))
GREY_BTN = ((244, 246, 244), (222, 226, 223), (184, 190, 186))
GREY_BTN_HOT = ((252, 253, 252), (236, 240, 237), (168, 178, 171))


# ---------------------------------------------------------------- drawing helpers
def new_rgba(w, h):
    return Image.new("RGBA", (w, h), (0, 0, 0, 0))


def shape_mask(w, h, draw_fn):
    """Coverage mask of a vector shape. draw_fn(draw, s) draws with fill 255 on a canvas
    SS times larger; s(v) scales a coordinate given in pixels."""
    m = Image.new("L", (w * SS, h * SS), 0)
    d = ImageDraw.Draw(m)
    draw_fn(d, lambda v: v * SS)
    return m.resize((w, h), Image.BOX)


def rrect(box, r):
    """Rounded rectangle; box edges in pixels, (x0, y0, x1, y1) with x1/y1 exclusive."""
    x0, y0, x1, y1 = box

    def fn(d, s):
        d.rounded_rectangle([s(x0), s(y0), s(x1) - 1, s(y1) - 1], radius=s(r), fill=255)
    return fn


def ellipse(box):
    x0, y0, x1, y1 = box

    def fn(d, s):
        d.ellipse([s(x0), s(y0), s(x1) - 1, s(y1) - 1], fill=255)
    return fn


def polygon(points):
    def fn(d, s):
        d.polygon([(s(x), s(y)) for x, y in points], fill=255)
    return fn


def polyline(points, width):
    """Stroked open path with round caps and joints."""
    def fn(d, s):
        pts = [(s(x), s(y)) for x, y in points]
        d.line(pts, fill=255, width=max(1, round(s(width))), joint="curve")
        r = s(width) / 2
        for x, y in (pts[0], pts[-1]):
            d.ellipse([x - r, y - r, x + r, y + r], fill=255)
    return fn


def arc(box, start, end, width):
    x0, y0, x1, y1 = box

    def fn(d, s):
        d.arc([s(x0), s(y0), s(x1), s(y1)], start, end, fill=255, width=max(1, round(s(width))))
    return fn


def mask_mul(a, b):
    return ImageChops.multiply(a, b)


def mask_sub(a, b):
    return ImageChops.multiply(a, ImageChops.invert(b))


def vgrad(w, h, stops):
    """Vertical gradient as an RGB image; stops are (position 0..1, colour)."""
    rows = []
    for y in range(h):
        t = (y + 0.5) / h
        for i in range(len(stops) - 1):
            p0, c0 = stops[i]
            p1, c1 = stops[i + 1]
            if t <= p1 or i == len(stops) - 2:
                u = min(1.0, max(0.0, (t - p0) / (p1 - p0) if p1 > p0 else 0.0))
                rows.append(tuple(round(a + (b - a) * u) for a, b in zip(c0, c1)))
                break
    img = Image.new("RGB", (w, h))
    img.putdata([c for c in rows for _ in range(w)])
    return img


def radial(w, h, centre, radius, inner, outer):
    cx, cy = centre
    data = []
    for y in range(h):
        for x in range(w):
            t = min(1.0, math.hypot(x + 0.5 - cx, y + 0.5 - cy) / radius)
            data.append(tuple(round(a + (b - a) * t) for a, b in zip(inner, outer)))
    img = Image.new("RGB", (w, h))
    img.putdata(data)
    return img


def paint(img, mask, fill, opacity=1.0):
    """Composites fill (a colour or an RGB image of img's size) through mask onto img."""
    w, h = img.size
    if isinstance(fill, tuple):
        layer = Image.new("RGBA", (w, h), fill[:3] + (0,))
    else:
        layer = fill.convert("RGBA")
    if opacity < 1.0:
        mask = mask.point(lambda v: round(v * opacity))
    layer.putalpha(mask)
    return Image.alpha_composite(img, layer)


def fill_shape(img, shape, fill, opacity=1.0):
    w, h = img.size
    return paint(img, shape_mask(w, h, shape), fill, opacity)


def font(size):
    return ImageFont.truetype(FONT_FILE, size, index=0)


def text_mask(w, h, text, size, origin, bold=0.0):
    """Coverage mask of a line of lettering whose top-left text origin is at origin.
    Plain lettering is rendered at its own size (crisp, pixel-aligned); bold lettering is
    rendered large with a thin outline and scaled down."""
    x, y = origin
    if bold <= 0:
        m = Image.new("L", (w, h), 0)
        ImageDraw.Draw(m).text((round(x), round(y)), text, font=font(size), fill=255)
        return m
    m = Image.new("L", (w * SS, h * SS), 0)
    ImageDraw.Draw(m).text((round(x * SS), round(y * SS)), text, font=font(size * SS), fill=255,
                           stroke_width=max(1, round(bold * SS)), stroke_fill=255)
    return m.resize((w, h), Image.BOX)


def ink_box(text, size, bold=0.0):
    """Ink extent (x0, y0, x1, y1) of the lettering drawn with its origin at (0, 0)."""
    pad = size * 2
    w = int(size * (len(text) + 2)) + 2 * pad
    h = size * 3 + 2 * pad
    m = text_mask(w, h, text, size, (pad, pad), bold)
    x0, y0, x1, y1 = m.getbbox()
    return x0 - pad, y0 - pad, x1 - pad, y1 - pad


def text_origin(text, size, box, bold=0.0, halign="centre", valign="centre"):
    """Origin that places the lettering's ink inside box (x0, y0, x1, y1)."""
    ix0, iy0, ix1, iy1 = ink_box(text, size, bold)
    bx0, by0, bx1, by1 = box
    if halign == "centre":
        x = (bx0 + bx1 - (ix1 - ix0)) / 2 - ix0
    elif halign == "left":
        x = bx0 - ix0
    else:
        x = bx1 - ix1
    if valign == "centre":
        y = (by0 + by1 - (iy1 - iy0)) / 2 - iy0
    elif valign == "top":
        y = by0 - iy0
    else:
        y = by1 - iy1
    return round(x), round(y)


def draw_text(img, text, size, colour, box, bold=0.0, halign="centre", valign="centre",
              opacity=1.0, shadow=None):
    """Draws a line of lettering aligned by its ink in box; returns (image, ink box)."""
    w, h = img.size
    ox, oy = text_origin(text, size, box, bold, halign, valign)
    if shadow:
        scol, sdx, sdy, sop = shadow
        img = paint(img, text_mask(w, h, text, size, (ox + sdx, oy + sdy), bold), scol, sop)
    img = paint(img, text_mask(w, h, text, size, (ox, oy), bold), colour, opacity)
    ix0, iy0, ix1, iy1 = ink_box(text, size, bold)
    return img, (ox + ix0, oy + iy0, ox + ix1, oy + iy1)


def text_width(text, size, bold=0.0):
    x0, _, x1, _ = ink_box(text, size, bold)
    return x1 - x0


def flatten(img, backdrop):
    """Opaque RGB picture of img laid over a plain backdrop colour."""
    base = Image.new("RGBA", img.size, backdrop + (255,))
    return Image.alpha_composite(base, img).convert("RGB")


def strip(frames):
    w, h = frames[0].size
    out = Image.new(frames[0].mode, (w * len(frames), h))
    for i, f in enumerate(frames):
        out.paste(f, (i * w, 0))
    return out


def opaque_inside(img, backdrop, region):
    """For pictures blended as stored onto an undrawn surface and clipped by the window
    region (a polygon): every pixel that the shape or the region touches becomes fully
    opaque (the shape's edge mixed with backdrop); only pixels outside both stay clear."""
    flat = flatten(img, backdrop)
    w, h = img.size
    reg = Image.new("L", (w, h), 0)
    ImageDraw.Draw(reg).polygon(region, fill=255, outline=255)
    alpha = ImageChops.lighter(img.getchannel("A"), reg).point(lambda v: 255 if v > 0 else 0)
    out = flat.convert("RGBA")
    out.putalpha(alpha)
    return out


# ---------------------------------------------------------------- shared motifs
def leaf_points(cx, cy, length, width, angle, n=24):
    """Outline of a pointed leaf with its base at (cx, cy), growing along angle (degrees)."""
    a = math.radians(angle)
    ca, sa = math.cos(a), math.sin(a)
    pts = []
    for side in (1, -1):
        rng = range(n + 1) if side == 1 else range(n, -1, -1)
        for i in rng:
            t = i / n
            half = width / 2 * (math.sin(math.pi * t) ** 0.85) * (1.0 - 0.25 * t)
            u, v = t * length, side * half
            pts.append((cx + u * ca - v * sa, cy + u * sa + v * ca))
    return pts


def draw_leaf(img, cx, cy, length, width, angle, colour, vein, opacity):
    w, h = img.size
    img = fill_shape(img, polygon(leaf_points(cx, cy, length, width, angle)), colour, opacity)
    a = math.radians(angle)
    ca, sa = math.cos(a), math.sin(a)
    tip = (cx + length * 0.88 * ca, cy + length * 0.88 * sa)
    img = fill_shape(img, polyline([(cx + 2 * ca, cy + 2 * sa), tip], max(0.8, width * 0.045)),
                     vein, opacity)
    for k in range(1, 5):
        t = k / 5.6
        bx, by = cx + t * length * ca, cy + t * length * sa
        for side in (1, -1):
            da = math.radians(angle + side * 42)
            ln = width * 0.42 * math.sin(math.pi * (t + 0.08))
            ex, ey = bx + ln * math.cos(da), by + ln * math.sin(da)
            img = fill_shape(img, polyline([(bx, by), (ex, ey)], max(0.6, width * 0.03)), vein,
                             opacity * 0.8)
    return img


def chevron(x, y, w, h, width):
    """Right-pointing chevron whose bounding box starts at (x, y)."""
    return polyline([(x, y), (x + w, y + h / 2), (x, y + h)], width)


def emblem(size, shadow=True):
    """The product mark: a green rounded square with a double speed chevron, size x size."""
    img = new_rgba(size, size)
    s = size / 32.0
    r = 7 * s
    if shadow and size >= 24:
        img = fill_shape(img, rrect((0.6 * s, 1.4 * s, size - 0.6 * s, size), r), (6, 90, 12), 0.35)
        body = (0.6 * s, 0.4 * s, size - 0.6 * s, size - 1.2 * s)
    else:
        body = (0, 0, size, size)
    grad = vgrad(size, size, [(0, (96, 208, 96)), (0.55, (30, 160, 38)), (1, (14, 128, 26))])
    img = fill_shape(img, rrect(body, r), grad)
    # soft gloss on the upper half
    bx0, by0, bx1, by1 = body
    gloss = shape_mask(size, size, rrect((bx0 + 1.2 * s, by0 + 1.0 * s, bx1 - 1.2 * s,
                                          by0 + (by1 - by0) * 0.48), r * 0.8))
    ramp = vgrad(size, size, [(0, (255, 255, 255)), (0.5, (60, 60, 60)), (1, (0, 0, 0))]).convert("L")
    img = paint(img, mask_mul(gloss, ramp), (255, 255, 255), 0.24)
    cy = (by0 + by1) / 2
    lw = 3.6 * s if size >= 24 else 3.0 * s
    img = fill_shape(img, chevron(8.0 * s, cy - 8.2 * s, 6.4 * s, 16.4 * s, lw), NEAR_WHITE)
    img = fill_shape(img, chevron(16.4 * s, cy - 8.2 * s, 6.4 * s, 16.4 * s, lw), NEAR_WHITE, 0.72)
    return img


def green_button(w, h, radius, text, size, hot, bold=0.35, icon=None):
    top, bottom, border = GREEN_BTN_HOT if hot else GREEN_BTN
    img = new_rgba(w, h)
    img = fill_shape(img, rrect((0, 0, w, h), radius), border)
    grad = vgrad(w, h, [(0, top), (0.5, tuple((a + b) // 2 for a, b in zip(top, bottom))), (1, bottom)])
    img = fill_shape(img, rrect((1, 1, w - 1, h - 1), radius - 1), grad)
    # highlight along the top inner edge
    hl = mask_sub(shape_mask(w, h, rrect((1, 1, w - 1, h - 1), radius - 1)),
                  shape_mask(w, h, rrect((1, 2, w - 1, h - 1), radius - 1)))
    img = paint(img, hl, (255, 255, 255), 0.45)
    shadow = ((0, 80, 8), 0, 1, 0.35)
    if icon is None:
        img, _ = draw_text(img, text, size, NEAR_WHITE, (0, 0, w, h), bold, shadow=shadow)
    else:
        iw = icon[0]
        gap = 8
        tw = text_width(text, size, bold)
        x0 = (w - (iw + gap + tw)) / 2
        img = icon[1](img, x0, (h - iw) / 2)
        img, _ = draw_text(img, text, size, NEAR_WHITE, (x0 + iw + gap, 0, x0 + iw + gap + tw, h),
                           bold, halign="left", shadow=shadow)
    return img


def grey_button(w, h, radius, text, size, hot, text_colour=(84, 92, 86)):
    top, bottom, border = GREY_BTN_HOT if hot else GREY_BTN
    img = new_rgba(w, h)
    img = fill_shape(img, rrect((0, 0, w, h), radius), border)
    img = fill_shape(img, rrect((1, 1, w - 1, h - 1), radius - 1), vgrad(w, h, [(0, top), (1, bottom)]))
    img, _ = draw_text(img, text, size, text_colour, (0, 0, w, h))
    return img


# ---------------------------------------------------------------- the images
def img_201():
    w, h = 550, 400
    img = Image.new("RGBA", (w, h), PAGE + (255,))
    # a faint wash of green that fades from the top-left corner
    wash = radial(w, h, (0, 0), 330, (236, 245, 236), PAGE)
    img = Image.alpha_composite(img, wash.convert("RGBA"))
    # leaves: a sprig growing in from the corner, then loose leaves drifting off it
    stem = [(-8, 60), (30, 52), (70, 40), (112, 30), (160, 24), (210, 22)]
    img = fill_shape(img, polyline(stem, 1.6), (206, 228, 206), 0.9)
    rnd = random.Random(201)
    sprig = [(18, 55, 34, 15, 200), (30, 52, 40, 17, -70), (52, 45, 44, 18, 150), (66, 41, 42, 17, -80),
             (92, 35, 46, 18, 135), (104, 32, 40, 16, -60), (134, 27, 42, 16, 120), (148, 25, 36, 14, -50),
             (178, 23, 34, 13, 110), (196, 22, 30, 12, -35), (210, 22, 26, 11, 10)]
    for cx, cy, ln, wd, ang in sprig:
        d = math.hypot(cx, cy)
        op = max(0.25, 0.95 - d / 330)
        col = rnd.choice([(212, 233, 212), (205, 229, 205), (218, 237, 218)])
        img = draw_leaf(img, cx, cy, ln, wd, ang, col, (236, 246, 236), op)
    loose = [(8, 96, 48, 20, -28), (-6, 130, 40, 18, -12), (40, 108, 30, 13, 24), (150, 66, 26, 11, -20),
             (236, 40, 24, 10, 30), (86, 84, 22, 10, 60), (-4, 14, 44, 20, 25), (264, 14, 20, 9, -15)]
    for cx, cy, ln, wd, ang in loose:
        d = math.hypot(cx, cy)
        op = max(0.2, 0.85 - d / 330)
        img = draw_leaf(img, cx, cy, ln, wd, ang, (214, 234, 214), (238, 247, 238), op)
    out = img.convert("RGB")
    d = ImageDraw.Draw(out)
    d.rectangle([0, 0, w - 1, h - 1], outline=PAGE_BORDER)
    return out


def img_202():
    w, h = 220, 35
    img = new_rgba(w, h)
    img.alpha_composite(emblem(32), (1, 1))
    img, name = draw_text(img, "莫瓦加速器", 21, DEEP_GREEN, (40, 0, 200, h), bold=0.45, halign="left")
    x = name[2] + 8
    img = fill_shape(img, rrect((x, 7, x + 1, 29), 0.5), (170, 204, 170))
    img, _ = draw_text(img, "游戏加速", 12, TEXT_GREEN, (x + 7, 3, w, 17), halign="left")
    img, _ = draw_text(img, "畅快不卡", 12, TEXT_GREEN, (x + 7, 19, w, 33), halign="left")
    return img


def img_205():
    frames = []
    for colour in (SOFT_GREY, TEXT_GREEN):
        f = new_rgba(30, 20)
        f = fill_shape(f, polyline([(10.5, 5.5), (19.5, 14.5)], 1.7), colour)
        f = fill_shape(f, polyline([(19.5, 5.5), (10.5, 14.5)], 1.7), colour)
        frames.append(f)
    return strip(frames)


def img_207():
    frames = []
    for colour in (SOFT_GREY, TEXT_GREEN):
        f = new_rgba(30, 20)
        f = fill_shape(f, polyline([(10, 10.5), (20, 10.5)], 1.8), colour)
        frames.append(f)
    return strip(frames)


def bolt_icon(img, x, y):
    """A small lightning bolt, 22 x 22, for the quick-install button."""
    pts = [(13.5, 0.5), (3, 12.5), (10, 12.5), (7.5, 21.5), (19, 8.5), (12, 8.5), (15.5, 0.5)]
    pts = [(x + px, y + py) for px, py in pts]
    img = fill_shape(img, polygon([(px, py + 1) for px, py in pts]), (0, 80, 8), 0.3)
    return fill_shape(img, polygon(pts), NEAR_WHITE)


def img_206():
    return strip([green_button(204, 66, 9, "极速安装", 26, hot, bold=0.5, icon=(22, bolt_icon))
                  for hot in (False, True)])


def img_208():
    frames = []
    for checked in (False, True):
        f = new_rgba(13, 13)
        border = TEXT_GREEN if checked else (172, 178, 174)
        f = fill_shape(f, rrect((0, 0, 13, 13), 2.2), border)
        f = fill_shape(f, rrect((1, 1, 12, 12), 1.4), (253, 254, 253) if not checked else (244, 251, 244))
        tick = [(3.0, 6.6), (5.4, 9.0), (10.0, 3.8)]
        f = fill_shape(f, polyline(tick, 1.9), TEXT_GREEN if checked else (214, 218, 215))
        frames.append(flatten(f, (255, 255, 255)))
    return strip(frames)


def img_209():
    frames = []
    for colour in (GREY_TEXT, TEXT_GREEN):
        f = new_rgba(80, 24)
        f, ink = draw_text(f, "自定义安装", 12, colour, (0, 0, 71, 24))
        x = ink[2] + 5
        f = fill_shape(f, chevron(x, 8.5, 3.4, 7, 1.4), colour)
        frames.append(f)
    return strip(frames)


def img_210():
    w, h = 311, 32
    img = new_rgba(w, h)
    img = fill_shape(img, rrect((0, 0, w, h), 4), (196, 203, 198))
    img = fill_shape(img, rrect((1, 1, w - 1, h - 1), 3), (255, 255, 255))
    # a hint of depth along the inner top edge
    img = fill_shape(img, rrect((3, 1, w - 3, 2), 0.5), (236, 240, 237))
    return img


def img_211():
    frames = []
    for hot in (False, True):
        if hot:
            f = new_rgba(76, 32)
            f = fill_shape(f, rrect((0, 0, 76, 32), 4), (112, 190, 112))
            f = fill_shape(f, rrect((1, 1, 75, 31), 3), vgrad(76, 32, [(0, (252, 254, 252)), (1, (238, 246, 238))]))
            f, _ = draw_text(f, "更改目录", 13, TEXT_GREEN, (0, 0, 76, 32))
        else:
            f = grey_button(76, 32, 4, "更改目录", 13, False, text_colour=(96, 104, 98))
        frames.append(f)
    return strip(frames)


def img_212():
    return strip([green_button(144, 48, 7, "下一步", 20, hot, bold=0.45) for hot in (False, True)])


# The progress bar: the track occupies page x 25..524, y 340..354; its inside, x 26..523,
# y 341..353, is where the fill runs. The fill's left end (218) sits at x 26, the stretched
# column (219) from x 31, the runner head (221-223) at its moving x, the right end (220) at 519.
TRACK_W, TRACK_H = 500, 15
TRACK_BORDER = (176, 212, 178)
TRACK_INSIDE_TOP = (214, 234, 214)
TRACK_INSIDE_BOTTOM = (226, 241, 226)
FILL_STOPS = [(0, (118, 216, 118)), (0.45, (44, 178, 50)), (1, (18, 142, 28))]


def track_image():
    img = new_rgba(TRACK_W, TRACK_H)
    img = fill_shape(img, rrect((0, 0, TRACK_W, TRACK_H), 5), TRACK_BORDER)
    inside = vgrad(TRACK_W, TRACK_H, [(0, TRACK_INSIDE_TOP), (1, TRACK_INSIDE_BOTTOM)])
    img = fill_shape(img, rrect((1, 1, TRACK_W - 1, TRACK_H - 1), 4), inside)
    return img


def bar_scene(fill_box):
    """The track laid on the page with a fill over fill_box (track coordinates); returns
    RGB pixels of the track's area as the page would show them."""
    img = Image.new("RGBA", (TRACK_W, TRACK_H), PAGE + (255,))
    img = Image.alpha_composite(img, track_image())
    if fill_box:
        img = fill_shape(img, rrect(fill_box, 4), vgrad(TRACK_W, TRACK_H, FILL_STOPS))
    return img


def img_213():
    return track_image()


def full_fill():
    return bar_scene((1, 1, TRACK_W - 1, TRACK_H - 1)).convert("RGB")


def img_218():
    return full_fill().crop((1, 1, 6, 14))


def img_219():
    return full_fill().crop((200, 1, 201, 14))


def img_220():
    return full_fill().crop((494, 1, 499, 14))


def runner(count):
    # drawn where the head would stand mid-track; the fill reaches the head's right edge
    x = 200
    img = bar_scene((x - 40, 1, x + 20, 14))
    for i in range(count):
        cx = x + 3 + 5 * i
        img = fill_shape(img, chevron(cx, 4.0 + 1, 3.2, 6.0, 1.5), NEAR_WHITE, 0.9)
    return img.convert("RGB").crop((x, 1, x + 20, 14))


def img_221():
    return runner(1)


def img_222():
    return runner(2)


def img_223():
    return runner(3)


def small_leaf_sprig(img, x, y, scale, opacity):
    for cx, cy, ln, wd, ang in [(0, 0, 30, 13, -100), (0, 0, 34, 14, -145), (0, 0, 26, 11, -60)]:
        img = draw_leaf(img, x + cx * scale, y + cy * scale, ln * scale, wd * scale, ang,
                        (214, 234, 214), (240, 247, 240), opacity)
    return img


# the window regions that clip the dialogs and the finish notice
DIALOG_REGION = [(0, 2), (2, 0), (298, 0), (300, 2), (300, 147), (297, 150), (3, 150), (0, 147)]
FINISH_REGION = [(0, 2), (2, 0), (304, 0), (306, 2), (306, 91), (304, 93), (2, 93), (0, 91)]


def img_215():
    w, h = 300, 150
    img = new_rgba(w, h)
    img = fill_shape(img, rrect((0, 0, w, h), 3), PAGE_BORDER)
    inside = vgrad(w, h, [(0, (250, 251, 250)), (1, (238, 242, 239))])
    img = fill_shape(img, rrect((1, 1, w - 1, h - 1), 2), inside)
    # a pale sprig tucked into the lower right corner, clear of the text and buttons
    layer = new_rgba(w, h)
    layer = small_leaf_sprig(layer, 296, 150, 1.2, 0.8)
    inner = shape_mask(w, h, rrect((1, 1, w - 1, h - 1), 2))
    layer.putalpha(mask_mul(layer.getchannel("A"), inner))
    img = Image.alpha_composite(img, layer)
    return opaque_inside(img, PAGE, DIALOG_REGION)


def dialog_buttons():
    return {
        216: strip([grey_button(72, 26, 4, "取消安装", 13, hot) for hot in (False, True)]),
        217: strip([green_button(72, 26, 4, "继续安装", 13, hot, bold=0) for hot in (False, True)]),
        228: strip([green_button(72, 26, 4, "是", 14, hot, bold=0) for hot in (False, True)]),
        229: strip([grey_button(72, 26, 4, "否", 14, hot) for hot in (False, True)]),
        230: strip([green_button(72, 26, 4, "确定", 13, hot, bold=0) for hot in (False, True)]),
    }


def img_214():
    frames = []
    for colour in (GREY_TEXT, TEXT_GREEN):
        f = new_rgba(50, 25)
        tw = text_width("返回", 13)
        x0 = (50 - (4 + 5 + tw)) / 2
        f = fill_shape(f, polyline([(x0 + 3.6, 8), (x0 + 0.2, 12), (x0 + 3.6, 16)], 1.5), colour)
        f, _ = draw_text(f, "返回", 13, colour, (x0 + 9, 0, 50, 24), halign="left")
        frames.append(f)
    return strip(frames)


def img_225():
    w, h = 306, 93
    img = new_rgba(w, h)
    img = fill_shape(img, rrect((0, 0, w, h), 3), (34, 38, 36))
    img = fill_shape(img, rrect((1, 1, w - 1, h - 1), 2),
                     vgrad(w, h, [(0, (78, 84, 80)), (1, (50, 54, 52))]))
    hl = mask_sub(shape_mask(w, h, rrect((1, 1, w - 1, h - 1), 2)),
                  shape_mask(w, h, rrect((1, 2, w - 1, h - 1), 2)))
    img = paint(img, hl, (255, 255, 255), 0.12)
    # green badge with a tick
    cx, cy, r = 46, 46.5, 19
    img = fill_shape(img, ellipse((cx - r, cy - r, cx + r, cy + r)),
                     radial(w, h, (cx - 6, cy - 8), 30, (110, 214, 110), (20, 146, 30)))
    img = fill_shape(img, polyline([(cx - 8.5, cy + 0.5), (cx - 2.5, cy + 6.5), (cx + 9, cy - 6)], 3.6),
                     (250, 252, 250))
    img, _ = draw_text(img, "莫瓦 已安装完成", 22, (250, 252, 250), (80, 20, w - 12, 52),
                       bold=0.4, halign="left")
    img, _ = draw_text(img, "莫瓦4826_Ondravel专版", 13, (178, 188, 181), (81, 57, w - 12, 72),
                       halign="left")
    return opaque_inside(img, (60, 64, 62), FINISH_REGION)


def globe(img, cx, cy, r):
    w, h = img.size
    # orbit behind the globe
    orbit = (cx - r * 1.42, cy - r * 0.5, cx + r * 1.42, cy + r * 0.5)
    img = fill_shape(img, arc(orbit, 180, 360, 3.2), (120, 200, 120), 0.9)
    sphere = radial(w, h, (cx - r * 0.35, cy - r * 0.4), r * 1.7, (130, 222, 130), (12, 120, 24))
    img = fill_shape(img, ellipse((cx - r, cy - r, cx + r, cy + r)), sphere)
    disc = shape_mask(w, h, ellipse((cx - r + 0.5, cy - r + 0.5, cx + r - 0.5, cy + r - 0.5)))
    grid = new_rgba(w, h)
    for k in (-2, -1, 0, 1, 2):  # parallels
        yy = cy + k * r * 0.36
        hw = math.sqrt(max(0.0, r * r - (yy - cy) ** 2))
        grid = fill_shape(grid, arc((cx - hw, yy - hw * 0.18, cx + hw, yy + hw * 0.18), 0, 180, 1.4),
                          (255, 255, 255))
    for k in (0.25, 0.6, 0.88):  # meridians
        for side in (-1, 1):
            hw = r * k
            box = (cx - hw, cy - r, cx + hw, cy + r)
            grid = fill_shape(grid, arc(box, 270 if side > 0 else 90, 90 if side > 0 else 270, 1.4),
                              (255, 255, 255))
    grid = fill_shape(grid, polyline([(cx, cy - r), (cx, cy + r)], 1.4), (255, 255, 255))
    grid.putalpha(mask_mul(grid.getchannel("A"), disc).point(lambda v: v * 45 // 100))
    img = Image.alpha_composite(img, grid)
    # continents, loosely
    land = new_rgba(w, h)
    for pts in ([(-0.55, -0.45), (-0.2, -0.62), (0.05, -0.4), (-0.1, -0.1), (-0.35, 0.05), (-0.6, -0.15)],
                [(0.15, -0.05), (0.5, -0.3), (0.7, 0.05), (0.55, 0.45), (0.25, 0.35)],
                [(-0.45, 0.3), (-0.15, 0.28), (-0.2, 0.65), (-0.4, 0.6)]):
        land = fill_shape(land, polygon([(cx + x * r, cy + y * r) for x, y in pts]), (200, 245, 200))
    land.putalpha(mask_mul(land.getchannel("A"), disc).point(lambda v: v * 40 // 100))
    img = Image.alpha_composite(img, land)
    # gloss
    img = fill_shape(img, ellipse((cx - r * 0.62, cy - r * 0.86, cx + r * 0.1, cy - r * 0.38)),
                     (255, 255, 255), 0.22)
    # orbit in front, with arrow heads
    img = fill_shape(img, arc(orbit, 0, 180, 3.2), (60, 180, 64))
    for ang, direction in ((28, 1), (208, -1)):
        a = math.radians(ang)
        px = cx + r * 1.42 * math.cos(a)
        py = cy + r * 0.5 * math.sin(a)
        tx, ty = -r * 1.42 * math.sin(a), r * 0.5 * math.cos(a)
        ln = math.hypot(tx, ty)
        tx, ty = tx / ln * direction, ty / ln * direction
        nx, ny = -ty, tx
        tip = (px + tx * 9, py + ty * 9)
        head = [tip, (px + nx * 6, py + ny * 6), (px - nx * 6, py - ny * 6)]
        colour = (60, 180, 64) if 0 <= ang <= 180 else (120, 200, 120)
        img = fill_shape(img, polygon(head), colour)
    return img


def server_box(img, x, y, w, h):
    img = fill_shape(img, rrect((x + 1, y + 2, x + w + 1, y + h + 2), 4), (20, 60, 30), 0.25)
    img = fill_shape(img, rrect((x, y, x + w, y + h), 4), (86, 98, 92))
    img = fill_shape(img, rrect((x + 1, y + 1, x + w - 1, y + h - 1), 3),
                     vgrad(img.size[0], img.size[1], [(0, (246, 248, 247)), (1, (214, 220, 216))]))
    units = 3
    uh = (h - 8) / units
    for i in range(units):
        uy = y + 4 + i * uh
        img = fill_shape(img, rrect((x + 4, uy + 1, x + w - 4, uy + uh - 1), 2),
                         vgrad(img.size[0], img.size[1], [(0, (70, 80, 74)), (1, (48, 56, 51))]))
        for j in range(3):
            img = fill_shape(img, rrect((x + 8 + j * 5, uy + uh / 2 - 1, x + 11 + j * 5, uy + uh / 2 + 1), 0.8),
                             (150, 160, 154))
        img = fill_shape(img, ellipse((x + w - 13, uy + uh / 2 - 2, x + w - 9, uy + uh / 2 + 2)), (90, 235, 90))
    return img


def img_226():
    w, h = 470, 170
    img = new_rgba(w, h)
    img = globe(img, 98, 82, 56)
    img = server_box(img, 14, 104, 50, 56)
    x = 196
    img, _ = draw_text(img, "莫瓦加速器 畅玩全球", 26, TEXT_GREEN, (x, 22, w, 56), bold=0.45, halign="left")
    img, _ = draw_text(img, "智能线路 告别高延迟", 26, TEXT_GREEN, (x, 62, w, 96), bold=0.45, halign="left")
    img, _ = draw_text(img, "遍布各地的加速节点，自动为您选择最优线路", 13, GREY_TEXT, (x + 1, 112, w, 127),
                       halign="left")
    img, _ = draw_text(img, "专线传输，减少丢包与卡顿，联机对战更稳定", 13, GREY_TEXT, (x + 1, 134, w, 149),
                       halign="left")
    return img


def img_227():
    w, h = 240, 120
    img = new_rgba(w, h)
    img, ink = draw_text(img, "欢迎使用莫瓦", 30, TEXT_GREEN, (2, 6, w, 42), bold=0.5, halign="left")
    img = fill_shape(img, rrect((3, 52, 39, 55), 1.5), (120, 200, 120))
    img, _ = draw_text(img, "专为游戏玩家打造的网络加速服务", 13, GREY_TEXT, (3, 66, w, 81), halign="left")
    img, _ = draw_text(img, "降低延迟 · 减少丢包 · 畅快联机", 13, GREY_TEXT, (3, 88, w, 103), halign="left")
    return img


# ---------------------------------------------------------------- the icon
ICON_SIZES = (16, 24, 32, 48, 64, 256)


def icon_image(size):
    return emblem(size, shadow=size >= 48)


def write_ico(path, images):
    """Windows icon: 32-bit DIB entries with their AND masks, the 256 px entry as PNG."""
    entries = []
    for img in images:
        w, h = img.size
        if w >= 256:
            buf = io.BytesIO()
            img.save(buf, "PNG")
            data = buf.getvalue()
        else:
            px = img.tobytes()
            xor = bytearray()
            mask_stride = ((w + 31) // 32) * 4
            andm = bytearray()
            for y in range(h - 1, -1, -1):
                row_mask = bytearray(mask_stride)
                for x in range(w):
                    r, g, b, a = px[(y * w + x) * 4:(y * w + x) * 4 + 4]
                    xor += bytes((b, g, r, a))
                    if a == 0:
                        row_mask[x // 8] |= 0x80 >> (x % 8)
                andm += row_mask
            header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(xor) + len(andm), 0, 0, 0, 0)
            data = header + bytes(xor) + bytes(andm)
        entries.append((w, h, data))
    out = bytearray(struct.pack("<HHH", 0, 1, len(entries)))
    offset = 6 + 16 * len(entries)
    for w, h, data in entries:
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, _, data in entries:
        out += data
    with open(path, "wb") as f:
        f.write(out)


# ---------------------------------------------------------------- table and checks
# id: (width, height, has alpha)
SKIN = {
    201: (550, 400, False), 202: (220, 35, True), 205: (60, 20, True), 206: (408, 66, True),
    207: (60, 20, True), 208: (26, 13, False), 209: (160, 24, True), 210: (311, 32, True),
    211: (152, 32, True), 212: (288, 48, True), 213: (500, 15, True), 214: (100, 25, True),
    215: (300, 150, True), 216: (144, 26, True), 217: (144, 26, True), 218: (5, 13, False),
    219: (1, 13, False), 220: (5, 13, False), 221: (20, 13, False), 222: (20, 13, False),
    223: (20, 13, False), 225: (306, 93, True), 226: (470, 170, True), 227: (240, 120, True),
    228: (144, 26, True), 229: (144, 26, True), 230: (144, 26, True),
}


def draw_all():
    images = {}
    for id_ in SKIN:
        fn = globals().get("img_%d" % id_)
        if fn:
            images[id_] = fn()
    images.update(dialog_buttons())
    return images


def png_header(path):
    """(width, height, bit depth, colour type, interlace) from a PNG's IHDR, checked by CRC."""
    with open(path, "rb") as f:
        data = f.read(33)
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise ValueError("%s: not a PNG" % path)
    length, = struct.unpack(">I", data[8:12])
    body = data[16:16 + length]
    crc, = struct.unpack(">I", data[16 + length:20 + length])
    if zlib.crc32(data[12:16 + length]) != crc:
        raise ValueError("%s: bad IHDR checksum" % path)
    w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
    return w, h, depth, ctype, interlace


def check(skin_dir):
    ok = True
    print("id   file        width height depth type interlace  expected  result")
    for id_, (w, h, alpha) in sorted(SKIN.items()):
        path = os.path.join(skin_dir, "%d.png" % id_)
        got = png_header(path)
        want = (w, h, 8, 6 if alpha else 2, 0)
        good = got == want
        ok &= good
        print("%-4d %-11s %5d %6d %5d %4d %9d  %-8s  %s" % (
            id_, "%d.png" % id_, got[0], got[1], got[2], got[3], got[4],
            "RGBA" if alpha else "RGB", "ok" if good else "WRONG, want %r" % (want,)))
    return ok


def main():
    skin_dir = sys.argv[1] if len(sys.argv) > 1 else "res/skin"
    icon_file = sys.argv[2] if len(sys.argv) > 2 else "res/icon/setup.ico"
    os.makedirs(skin_dir, exist_ok=True)
    os.makedirs(os.path.dirname(icon_file) or ".", exist_ok=True)
    for id_, img in sorted(draw_all().items()):
        w, h, alpha = SKIN[id_]
        img = img.convert("RGBA" if alpha else "RGB")
        assert img.size == (w, h), (id_, img.size)
        img.save(os.path.join(skin_dir, "%d.png" % id_), "PNG", optimize=False, compress_level=9)
    write_ico(icon_file, [icon_image(s) for s in ICON_SIZES])
    if not check(skin_dir):
        sys.exit("some skin images have the wrong format")


if __name__ == "__main__":
    main()
