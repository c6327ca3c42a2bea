"""The hit marker's two corner pieces under ui/hitmarker/: the lower-left corner of the four, which
the game mirrors for the other three; the plain one for hits and kills, a heavier one for heads."""

from .formats import write_png

SIZE = 28  # px, as the game draws each piece


def corner_piece(thickness):
    """White strokes along the lower and left edges of the box's inner corner, clear elsewhere."""

    def pixel(x, y):
        from_left, from_bottom = x, SIZE - 1 - y
        inner = 4 <= from_left < SIZE - 6 and 4 <= from_bottom < SIZE - 6
        stroke = inner and (from_left < 4 + thickness or from_bottom < 4 + thickness)
        return (255, 255, 255, 255) if stroke else (255, 255, 255, 0)

    return pixel


def write_ui_hitmarker(root):
    folder = root / "ui" / "hitmarker"
    write_png(folder / "hitmarkerTEST1.png", SIZE, SIZE, corner_piece(2))
    write_png(folder / "hitmarkerTEST_hs.png", SIZE, SIZE, corner_piece(4))
