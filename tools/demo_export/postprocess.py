"""maps/postprocess.json: the post-process profiles of the lobby, the arena, the gallery and the fallback."""

from .formats import write_json


def write_postprocess(root):
    write_json(root / "maps" / "postprocess.json", {
        "DefaultGraphics": {
            "Bloom": {"enabled": True, "intensity": 1.5, "threshold": 1.1, "diffusion": 7.0},
            "ColorGrading": {"enabled": True, "saturation": 5.0, "contrast": 5.0},
        },
        "Menu_Custom": {
            "Bloom": {"intensity": 2.0, "threshold": 0.9},
            "ColorGrading": {"temperature": 8.0, "brightness": 4.0},
            "LensDistortion": {"intensity": -12.0},
        },
        # Matched to the map "arena" ignoring case. Only motion blur, which the default settings
        # leave off, so the arena looks the same as without a profile; the rest is switched off.
        "Arena": {
            "AmbientOcclusion": {"enabled": True, "active": False},
            "Bloom": {"enabled": False, "intensity": 2.0, "threshold": 1.0, "diffusion": 6.0},
            "ChromaticAberration": None,
            "MotionBlur": {"enabled": True, "shutterAngle": 180.0, "sampleCount": 8},
            "LensDistortion": None,
        },
        # The gallery shows the effects that change the picture most: its checker wall bends and
        # shifts colour.
        "gallery": {
            "ColorGrading": {"temperature": 30.0, "hueShift": 20.0, "saturation": 40.0, "contrast": 25.0, "brightness": 10.0},
            "LensDistortion": {"intensity": 40.0},
            "MotionBlur": {"shutterAngle": 270.0, "sampleCount": 12},
        },
    })
