"""The beams of the rail and freeze weapons: rays/rays.json and the strips' textures."""

from .formats import write_json, write_png

# The demo weapons that draw beams, by weapon id (the ray key the weapon fire sends).
RAIL_WEAPON = "Weapon11"
FREEZE_WEAPON = "Weapon5"

TEXTURE_LENGTH = 16  # texels along the beam (U)
TEXTURE_ACROSS = 8  # texels across it (V)


def glow_across(colour, ripple):
    """Bright along the middle of the strip, dark at its edges; ripple(x) dims it along the length."""
    middle = (TEXTURE_ACROSS - 1) / 2

    def pixel(x, y):
        core = max(0.0, 1.0 - abs(y - middle) / (middle + 0.5)) * ripple(x)
        return tuple(round(channel * core) for channel in colour) + (255,)

    return pixel


def write_rays(root):
    folder = root / "rays"
    write_png(folder / "rail.png", TEXTURE_LENGTH, TEXTURE_ACROSS, glow_across((120, 200, 255), lambda x: 1.0))
    write_png(folder / "freeze.png", TEXTURE_LENGTH, TEXTURE_ACROSS,
              glow_across((180, 235, 255), lambda x: 0.6 + 0.4 * ((x // 2) % 2)))
    write_json(folder / "rays.json", {
        # An even strip 12 cm wide.
        RAIL_WEAPON: {"life": 0.6, "width": 0.12, "width_curve": [[0, 1], [1, 1]], "texture": "rail.png"},
        # From 5 cm at the muzzle to 20 cm at the far end.
        FREEZE_WEAPON: {"life": 0.4, "freezer_life": 1.5, "width": 0.1, "width_curve": [[0, 0.5], [1, 2]],
                        "texture": "freeze.png"},
    })
