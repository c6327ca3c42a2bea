"""JSON and PNG files in the forms the export uses."""

import math
import struct
import zlib


class RawJson:
    """JSON text written as it stands (for example an object with a key given twice)."""

    def __init__(self, text):
        self.text = text


def json_text(value, indent=0):
    """Deterministic pretty JSON: two-space indent, keys in insertion order, shortest floats."""
    pad = "  " * indent
    inner = "  " * (indent + 1)
    if isinstance(value, RawJson):
        return value.text
    if value is None:
        return "null"
    if value is True:
        return "true"
    if value is False:
        return "false"
    if isinstance(value, int):
        return str(value)
    if isinstance(value, float):
        if not math.isfinite(value):
            raise ValueError("JSON has no text for %r" % value)
        return repr(value)
    if isinstance(value, str):
        return json_string(value)
    if isinstance(value, (list, tuple)):
        if not value:
            return "[]"
        if all(isinstance(item, (int, float)) and not isinstance(item, bool) for item in value):
            return "[" + ", ".join(json_text(item) for item in value) + "]"
        return "[\n" + ",\n".join(inner + json_text(item, indent + 1) for item in value) + "\n" + pad + "]"
    if isinstance(value, dict):
        if not value:
            return "{}"
        members = (inner + json_string(key) + ": " + json_text(item, indent + 1) for key, item in value.items())
        return "{\n" + ",\n".join(members) + "\n" + pad + "}"
    raise TypeError("no JSON text for %r" % type(value))


def json_string(text):
    out = ['"']
    for ch in text:
        if ch == '"':
            out.append('\\"')
        elif ch == "\\":
            out.append("\\\\")
        elif ord(ch) < 0x20:
            out.append("\\u%04x" % ord(ch))
        else:
            out.append(ch)
    out.append('"')
    return "".join(out)


def write_json(path, value):
    write_bytes(path, (json_text(value) + "\n").encode("utf-8"))


def write_bytes(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)


def png_bytes(width, height, pixel):
    """An 8-bit RGBA PNG; pixel(x, y) gives (r, g, b, a) in 0..255."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # filter type none
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")


def write_png(path, width, height, pixel):
    write_bytes(path, png_bytes(width, height, pixel))


def checker(size, cell, light, dark):
    def pixel(x, y):
        return light if ((x // cell) + (y // cell)) % 2 == 0 else dark

    return pixel
