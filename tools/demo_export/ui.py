"""Layout screens under ui/: each screen's ui.json node tree, atlases, bitmap fonts, filters,
images and loose textures, and ui/strings_en-gb.json with the texts of all screens.

A screen is a function that fills a Screen; add it to SCREENS under its folder name. Nodes are appended in file order
and referred to by the index node() returns.
"""

from .formats import write_json, write_png

WHITE = [1.0, 1.0, 1.0, 1.0]


class Screen:
    def __init__(self, name):
        self.name = name
        self.nodes = []
        self.atlases = {}
        self.fonts = {}
        self.filters = {}
        self.images = {}  # file name inside the screen folder -> (width, height, pixel)
        self.strings = {}

    def node(self, name, parent=None, pos=(0.0, 0.0), scale=(1.0, 1.0), active=True, **records):
        record = {"name": name, "parent": parent, "active": active, "pos": [float(pos[0]), float(pos[1]), 0.0],
                  "scale": [float(scale[0]), float(scale[1])]}
        record.update(records)
        self.nodes.append(record)
        return len(self.nodes) - 1

    def write(self, ui_root):
        folder = ui_root / self.name
        write_json(folder / "ui.json", self.nodes)
        write_json(folder / "atlases.json", self.atlases)
        write_json(folder / "fonts.json", self.fonts)
        write_json(folder / "filters.json", self.filters)
        for file, (width, height, pixel) in sorted(self.images.items()):
            write_png(folder / file, width, height, pixel)


def widget(w, h, depth=0, pivot=4, color=WHITE, anchors=None, aspect=None):
    record = {"w": float(w), "h": float(h), "depth": depth, "pivot": pivot, "color": list(color), "enabled": True}
    if anchors:
        record["anchors"] = anchors
    if aspect:
        record["aspect"] = aspect
    return record


def anchor(rel, offset, target=None):
    return {"target": target, "rel": float(rel), "abs": float(offset)}


# Sprite types and fill directions of SpriteDef.
SIMPLE, SLICED, TILED, FILLED = 0, 1, 2, 3
FLIP_HORIZONTAL = 1


def sprite(atlas, name, kind=SIMPLE, flip=0, fill_center=True, fill_amount=1.0, fill_dir=0):
    return {"atlas": atlas, "name": name, "type": kind, "flip": flip, "fill_center": fill_center,
            "fill_amount": float(fill_amount), "fill_dir": fill_dir}


# Overflow of LabelDef: 0 shrinks the text into its box, 1 draws it at its size, 2 sizes the widget to its text.
SHRINK, OVERFLOW, RESIZE_FREELY = 0, 1, 2
# Effects of LabelDef.
SHADOW, OUTLINE, OUTLINE8 = 1, 2, 3


def label(text, font, size, key="", align=0, overflow=RESIZE_FREELY, effect=0, effect_color=(0.0, 0.0, 0.0, 1.0)):
    return {"text": text, "font": font, "size": float(size), "align": align, "overflow": overflow, "effect": effect,
            "effect_color": list(effect_color), "effect_dist": [1.0, -1.0], "spacing": [1.0, 0.0], "key": key}


def box(w, h):
    return [0.0, 0.0, float(w), float(h)]


# ---- Pixel art ------------------------------------------------------------------------------

# A 3x5 dot font: capitals, digits and a little punctuation; lower case falls back to capitals.
DOTS = {
    "A": ".#.|#.#|###|#.#|#.#", "B": "##.|#.#|##.|#.#|##.", "C": ".##|#..|#..|#..|.##", "D": "##.|#.#|#.#|#.#|##.",
    "E": "###|#..|##.|#..|###", "F": "###|#..|##.|#..|#..", "G": ".##|#..|#.#|#.#|.##", "H": "#.#|#.#|###|#.#|#.#",
    "I": "###|.#.|.#.|.#.|###", "J": "..#|..#|..#|#.#|.#.", "K": "#.#|#.#|##.|#.#|#.#", "L": "#..|#..|#..|#..|###",
    "M": "#.#|###|###|#.#|#.#", "N": "##.|#.#|#.#|#.#|#.#", "O": ".#.|#.#|#.#|#.#|.#.", "P": "##.|#.#|##.|#..|#..",
    "Q": ".#.|#.#|#.#|##.|.##", "R": "##.|#.#|##.|#.#|#.#", "S": ".##|#..|.#.|..#|##.", "T": "###|.#.|.#.|.#.|.#.",
    "U": "#.#|#.#|#.#|#.#|###", "V": "#.#|#.#|#.#|#.#|.#.", "W": "#.#|#.#|###|###|#.#", "X": "#.#|#.#|.#.|#.#|#.#",
    "Y": "#.#|#.#|.#.|.#.|.#.", "Z": "###|..#|.#.|#..|###",
    "0": "###|#.#|#.#|#.#|###", "1": ".#.|##.|.#.|.#.|###", "2": "##.|..#|.#.|#..|###", "3": "##.|..#|.#.|..#|##.",
    "4": "#.#|#.#|###|..#|..#", "5": "###|#..|##.|..#|##.", "6": ".##|#..|###|#.#|###", "7": "###|..#|.#.|.#.|.#.",
    "8": "###|#.#|###|#.#|###", "9": "###|#.#|###|..#|##.",
    ".": "...|...|...|...|.#.", "!": ".#.|.#.|.#.|...|.#.", ":": "...|.#.|...|.#.|...", "-": "...|...|###|...|...",
    "%": "#.#|..#|.#.|#..|#.#", " ": "...|...|...|...|...", "/": "..#|..#|.#.|#..|#..", "+": "...|.#.|###|.#.|...",
}
# Glyphs added after the first set take the cells after it, so the others keep their places.
LATE_GLYPHS = ["/", "+"]
DOT = 2  # font page pixels per dot
CELL_W, CELL_H = 8, 12  # page pixels per glyph cell
FONT_PAGE = (128, 64)
FONT_SIZE = 12


def font_cells():
    """Each character's cell (column, row) in the page, in a fixed order."""
    per_row = FONT_PAGE[0] // CELL_W
    order = sorted(ch for ch in DOTS if ch not in LATE_GLYPHS) + LATE_GLYPHS
    return {ch: (i % per_row, i // per_row) for i, ch in enumerate(order)}


def font_page_pixel(x, y):
    cells = font_cells()
    column, row = x // CELL_W, y // CELL_H
    for ch, cell in cells.items():
        if cell == (column, row):
            dx, dy = (x % CELL_W) // DOT, (y % CELL_H) // DOT
            rows = DOTS[ch].split("|")
            if dy < len(rows) and dx < 3 and rows[dy][dx] == "#":
                return (255, 255, 255, 255)
    return (255, 255, 255, 0)


def bitmap_font(png):
    glyphs = {}
    for ch, (column, row) in font_cells().items():
        width = 0 if ch == " " else 3 * DOT
        height = 0 if ch == " " else 5 * DOT
        glyphs[str(ord(ch))] = [column * CELL_W, row * CELL_H, width, height, 0, 1, 4 * DOT]
    return {"png": png, "size": float(FONT_SIZE), "page": list(FONT_PAGE), "glyphs": glyphs}


# Atlas sprites: name -> (x, y, w, h, borders l r t b, paddings l r t b[, hollow]).
ATLAS_SIZE = 64
ATLAS_SPRITES = {
    "panel": [0, 0, 16, 16, 4, 4, 4, 4, 0, 0, 0, 0],
    "frame": [16, 0, 16, 16, 3, 3, 3, 3, 0, 0, 0, 0, 1],
    "tile": [32, 0, 8, 8],
    "bar": [0, 16, 32, 8, 2, 2, 2, 2, 1, 1, 1, 1],
    "arrow": [40, 0, 8, 8, 0, 0, 0, 0],
    "button": [0, 24, 24, 12, 3, 3, 3, 3, 1, 1, 1, 1],
    "thumb": [32, 16, 8, 12],
    "window": [48, 0, 16, 16, 4, 4, 4, 4, 0, 0, 0, 0],  # the panel without see-through texels, for windows over others
}


def atlas_pixel(x, y):
    for name, numbers in ATLAS_SPRITES.items():
        sx, sy, w, h = numbers[:4]
        if sx <= x < sx + w and sy <= y < sy + h:
            return sprite_pixel(name, x - sx, y - sy, w, h, numbers)
    return (0, 0, 0, 0)


def sprite_pixel(name, x, y, w, h, numbers):
    if name == "tile":
        return (70, 80, 110, 255) if (x < 4) == (y < 4) else (50, 58, 84, 255)
    if name == "arrow":  # points left, so a horizontal flip shows
        return (240, 200, 60, 255) if abs(y - 3.5) <= x / 2 else (0, 0, 0, 0)
    if name == "frame":
        border = min(x, y, w - 1 - x, h - 1 - y) < numbers[4]
        return (230, 230, 240, 255) if border else (0, 0, 0, 0)
    if name == "bar":
        return (90, 200, 110, 255)
    if name == "thumb":
        return (250, 250, 250, 255)
    if name == "window":
        return (255, 255, 255, 255) if min(x, y, w - 1 - x, h - 1 - y) < 2 else (150, 150, 160, 255)
    border = min(x, y, w - 1 - x, h - 1 - y) < 2
    shade = 255 if border else 180
    return (shade, shade, shade, 230)


def picture_pixel(x, y):
    """Two halves, so that a uv rectangle of the upper half shows only the sky."""
    return (110, 170, 235, 255) if y < 16 else (80, 150, 70, 255)


def cursor_pixel(x, y):
    return (255, 255, 255, 255) if x <= y else (0, 0, 0, 0)


# ---- Screens --------------------------------------------------------------------------------

def add_demo_art(screen):
    """The demo atlas and the dot font, for screens drawn with them."""
    screen.atlases["Demo"] = {"png": "demo_atlas.png", "sprites": ATLAS_SPRITES}
    screen.fonts["Dots"] = bitmap_font("dots_font.png")
    screen.filters.update({"dots_font.png": 0, "demo_atlas.png": 1})
    screen.images["demo_atlas.png"] = (ATLAS_SIZE, ATLAS_SIZE, atlas_pixel)
    screen.images["dots_font.png"] = (FONT_PAGE[0], FONT_PAGE[1], font_page_pixel)


def demo_screen(screen):
    add_demo_art(screen)
    screen.images["picture.png"] = (32, 32, picture_pixel)
    screen.images["textures/cursor_1f.png"] = (16, 16, cursor_pixel)
    screen.strings.update({"DEMO_TITLE": "[ffcc00]Quill[-] demo", "DEMO_PLAY": "Play", "DEMO_QUIT": "Quit"})

    root = screen.node("UI Root", root={"manual_height": 768.0})
    screen.node("Background", root, widget=widget(1024, 768, depth=0, color=[0.6, 0.6, 0.7, 1.0], anchors={
        "left": anchor(0, 0), "right": anchor(1, 0), "bottom": anchor(0, 0), "top": anchor(1, 0)}),
        sprite=sprite("Demo", "tile", TILED))
    window = screen.node("Window", root, panel={"alpha": 1.0, "depth": 1}, widget=widget(600, 440, depth=1),
                         sprite=sprite("Demo", "panel", SLICED))
    screen.node("Title", window, pos=(0, 180), widget=widget(10, 10, depth=3),
                label=label("Demo", "Dots", 24, key="DEMO_TITLE", effect=SHADOW))
    inner = screen.node("Inner", window, pos=(0, 30),
                        panel={"alpha": 0.9, "depth": 2, "clipping": 1, "clip": [0.0, 0.0, 520.0, 200.0]})
    frame = screen.node("Frame", inner, pos=(-150, 20), widget=widget(200, 120, depth=1),
                        sprite=sprite("Demo", "frame", SLICED, fill_center=False))
    screen.node("Picture", inner, widget=widget(100, 100, depth=2, anchors={
        "left": anchor(1, 20, frame), "right": anchor(1, 180, frame),
        "bottom": anchor(0, 0, frame), "top": anchor(1, 0, frame)}),
        texture={"png": "picture.png", "uv": [0.0, 0.5, 1.0, 0.5]})
    screen.node("Health", inner, pos=(-250, -70), widget=widget(240, 16, depth=2, pivot=3),
                sprite=sprite("Demo", "bar", FILLED, fill_amount=0.6))
    screen.node("Arrow", inner, widget=widget(32, 32, depth=2, anchors={
        "left": anchor(1, -48, inner), "right": anchor(1, -16, inner)}, aspect=[1, 1.0]),
        sprite=sprite("Demo", "arrow", SIMPLE, flip=FLIP_HORIZONTAL))
    play = screen.node("PlayButton", window, pos=(-110, -170), widget=widget(180, 48, depth=4),
                       sprite=sprite("Demo", "button", SLICED), collider=box(180, 48),
                       button={"on_click": ["OnPlay"], "hover_color": [1.0, 1.0, 0.8, 1.0],
                               "pressed_color": [0.8, 0.8, 0.6, 1.0]})
    screen.node("PlayLabel", play, widget=widget(10, 10, depth=5), label=label("Play", "Dots", 24, key="DEMO_PLAY"))
    quit_button = screen.node("QuitButton", window, pos=(110, -170), widget=widget(180, 48, depth=4),
                              sprite=sprite("Demo", "button", SLICED), collider=box(180, 48), button={})
    quit_label = screen.node("QuitLabel", quit_button, widget=widget(10, 10, depth=5),
                             label=label("Quit", "Dots", 24, key="DEMO_QUIT"))
    screen.nodes[quit_button]["press"] = {"move": [{"target": quit_label, "up": [0.0, 0.0], "down": [0.0, -2.0]}]}
    volume = screen.node("Volume", window, pos=(0, -110), widget=widget(300, 16, depth=4),
                         sprite=sprite("Demo", "bar", SLICED), collider=box(300, 24))
    thumb = screen.node("Thumb", volume, widget=widget(16, 24, depth=5), sprite=sprite("Demo", "thumb"))
    screen.nodes[volume]["slider"] = {"value": 0.5, "thumb": thumb}
    screen.node("Version", root, widget=widget(10, 10, depth=6, pivot=2, anchors={
        "right": anchor(1, -8), "top": anchor(1, -8)}), label=label("[b]v[/b] [80ff80]1.0[-]", "Dots", 12, align=3))
    demo_input_nodes(screen, root)
    label_showcase(screen, root)
    turned_nodes(screen, root)


def turned_nodes(screen, root):
    """A hollow frame and a label turned by a quarter and by an eighth, below the labels and the buttons: their border
    pieces and glyphs turn with them."""
    for degrees, pos in ((90, (-560, -150)), (45, (-400, -280))):
        screen.node(f"TurnedFrame{degrees}", root, pos=pos, rot_z=float(degrees), widget=widget(160, 40, depth=2),
                    sprite=sprite("Demo", "frame", SLICED, fill_center=False))
    for degrees, pos in ((90, (400, -290)), (45, (570, -290))):
        screen.node(f"TurnedLabel{degrees}", root, pos=pos, rot_z=float(degrees), widget=widget(120, 80, depth=2),
                    label=label("-", "Dots", 96, align=1, overflow=OVERFLOW))


def demo_input_nodes(screen, root):
    """A column right of the window with what the input systems tell apart: two overlapping buttons (the upper one in
    a higher panel), a button without a widget that takes its children's area, one that shows and hides nodes while
    pressed, and a backdrop."""
    def plain_button(name, parent, pos, **records):
        return screen.node(name, parent, pos=pos, widget=widget(120, 40, depth=1),
                           sprite=sprite("Demo", "button", SLICED), **records)

    plain_button("StackLow", root, (470, 220), button={})
    upper = screen.node("StackPanel", root, panel={"alpha": 1.0, "depth": 3})
    plain_button("StackHigh", upper, (500, 195), button={})
    group = screen.node("GroupButton", root, pos=(480, 80), button={})
    screen.node("GroupLeft", group, pos=(-35, 0), widget=widget(60, 40, depth=1), sprite=sprite("Demo", "bar", SLICED))
    screen.node("GroupRight", group, pos=(35, 0), widget=widget(60, 40, depth=1), sprite=sprite("Demo", "bar", SLICED))
    toggle = plain_button("ToggleButton", root, (480, -40), button={})
    down = screen.node("ToggleDown", toggle, pos=(-30, 0), widget=widget(16, 24, depth=2), sprite=sprite("Demo", "thumb"))
    up = screen.node("ToggleUp", toggle, pos=(30, 0), widget=widget(16, 24, depth=2), sprite=sprite("Demo", "thumb"))
    screen.nodes[toggle]["press"] = {"on_press": [down], "on_release": [up]}
    plain_button("Backdrop", root, (480, -160), button={"backdrop": True})



# A page whose one glyph "I" is two columns: one fully covered, one half covered, as filtered
# glyph edges are.
SOFT_PAGE = (16, 16)
SOFT_GLYPH = (4, 2, 2, 10)  # x, y, width, height in the page


def soft_font_pixel(x, y):
    gx, gy, gw, gh = SOFT_GLYPH
    if not (gx <= x < gx + gw and gy <= y < gy + gh):
        return (255, 255, 255, 0)
    return (255, 255, 255, 255 if x == gx else 128)


def soft_font(png):
    gx, gy, gw, gh = SOFT_GLYPH
    return {"png": png, "size": 12.0, "page": list(SOFT_PAGE), "glyphs": {str(ord("I")): [gx, gy, gw, gh, 0, 1, 4]}}


def label_showcase(screen, root):
    """Labels left of the window, one per way of drawing text."""
    screen.fonts["Soft"] = soft_font("soft_font.png")
    screen.filters["soft_font.png"] = 1
    screen.images["soft_font.png"] = (SOFT_PAGE[0], SOFT_PAGE[1], soft_font_pixel)
    screen.strings["DEMO_LOCALISED"] = "Localised"
    long_text = "A line far too long for its box"
    rows = [
        ("MarkupLabel", label("[ff4040]Red[-] and [40ff40]green[-]", "Dots", 12, overflow=OVERFLOW), 16),
        ("ShadowLabel", dict(label("Shadow", "Dots", 24, overflow=OVERFLOW, effect=SHADOW), effect_dist=[2.0, -2.0]), 24),
        ("OutlineLabel", dict(label("Outline", "Dots", 24, overflow=OVERFLOW, effect=OUTLINE8,
                                    effect_color=(0.1, 0.2, 0.6, 1.0)), effect_dist=[1.0, 1.0]), 24),
        ("GradientLabel", dict(label("Gradient", "Dots", 24, overflow=OVERFLOW), gradient=True,
                               gradient_top=[1.0, 0.9, 0.2, 1.0], gradient_bottom=[0.9, 0.2, 0.1, 1.0]), 24),
        ("LongLabel", label(long_text, "Dots", 12, align=1, overflow=OVERFLOW), 16),
        ("WrappedLabel", label(long_text, "Dots", 24, align=1, overflow=SHRINK), 48),
        ("OneLineLabel", dict(label(long_text, "Dots", 24, align=1, overflow=SHRINK), max_lines=1), 24),
        ("LocalisedLabel", label("Localised", "Dots", 12, key="DEMO_LOCALISED", overflow=OVERFLOW), 16),
        ("SoftLabel", label("III", "Soft", 24, overflow=OVERFLOW), 24),
    ]
    top = 330
    for name, record, height in rows:
        screen.node(name, root, pos=(-560, top - height / 2), widget=widget(200, height, depth=7), label=record)
        top -= height + 12


SCREENS = {"demo": demo_screen}


def write_ui(root):
    ui_root = root / "ui"
    strings = {}
    for name, fill in SCREENS.items():
        screen = Screen(name)
        fill(screen)
        screen.write(ui_root)
        strings.update(screen.strings)
    write_json(ui_root / "strings_en-gb.json", strings)
