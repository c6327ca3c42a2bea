"""The armory's catalogue: the shop fields of the weapon records, weapons/effects.json, weapons/skins.json and the
prices, economy and shop parts of balance.json.

Primary holds three weapons with models: the two starters and Weapon7, bought with coins at level 2 of the RC list
times 1.3 (123 x 1.3 = 159.9, rounded to 160). Weapon14 (Sniper) is bought with gems: its level 70 is clamped to
the LG list's last entry, 20 gems at level 65."""

from .formats import write_json

# Weapon id -> the armory's keys of its record (merged into weapons.json by the weapons' writer).
SHOP_FIELDS = {
    "Weapon3": {"localizeWeaponKey": "Key_W3", "rarity": 0, "fireRateShop": 80, "dpses": [12.0], "InShopEffects": [2]},
    "Weapon1": {"localizeWeaponKey": "Key_W1", "rarity": 0, "fireRateShop": 40, "dpses": [8.0], "speedModifier": 1.1},
    "Weapon9": {"localizeWeaponKey": "Key_W9", "rarity": 1, "fireRateShop": 30, "dpses": [25.0], "speedModifier": 1.2},
    "Weapon5": {"localizeWeaponKey": "Key_W5", "rarity": 2, "fireRateShop": 90, "dpses": [3.0], "InShopEffects": [3]},
    "Weapon61": {"localizeWeaponKey": "Key_W61", "rarity": 2, "fireRateShop": 10, "dpses": [60.0], "speedModifier": 0.9},
    "Weapon50": {"localizeWeaponKey": "Key_W50", "rarity": 3, "fireRateShop": 10, "dpses": [90.0], "InShopEffects": [4]},
    "Weapon2": {"localizeWeaponKey": "Key_W2", "rarity": 1, "fireRateShop": 25, "dpses": [9.0], "speedModifier": 0.95,
                "InShopEffects": [1, 9]},
    "Weapon11": {"localizeWeaponKey": "Key_W11", "rarity": 3, "fireRateShop": 12, "dpses": [70.0], "InShopEffects": [5]},
    "Weapon75": {"localizeWeaponKey": "Key_W75", "rarity": 2, "fireRateShop": 70, "dpses": [6.0]},
    "Weapon7": {"localizeWeaponKey": "Key_W7", "rarity": 2, "fireRateShop": 95, "dpses": [14.0], "speedModifier": 1.05,
                "InShopEffects": [2, 1, 5, 9, 3]},
    "Weapon14": {"localizeWeaponKey": "Key_W14", "rarity": 4, "fireRateShop": 8, "dpses": [85.0], "speedModifier": 0.85,
                 "InShopEffects": [4]},
}

# The names and effect texts the armory shows, in the demo's strings.
STRINGS = {
    "Key_W3": "Rifle", "Key_W1": "Pistol", "Key_W9": "Hammer", "Key_W5": "Freezer", "Key_W61": "Sniper",
    "Key_W50": "Rockets", "Key_W2": "Shotgun", "Key_W11": "Railgun", "Key_W75": "Minigun", "Key_W7": "Carbine",
    "Key_W14": "Longbow",
    "Key_E1": "Spread", "Key_E1D": "Eight pellets a shot", "Key_E2": "Rapid", "Key_E2D": "Fires ten times a second",
    "Key_E3": "Freeze", "Key_E3D": "Slows the target", "Key_E4": "Blast", "Key_E4D": "Hurts all around the hit",
    "Key_E5": "Pierce", "Key_E5D": "Goes through walls",
    "Key_10691": "Effects", "Key_2380": "Close",
}

# Effect 9 stays out of effects.json: weapons that list it show the others only.
EFFECTS = {
    "1": {"title": "Key_E1", "desc": "Key_E1D", "icon": "tile"},
    "2": {"title": "Key_E2", "desc": "Key_E2D", "icon": "arrow"},
    "3": {"title": "Key_E3", "desc": "Key_E3D", "icon": "thumb"},
    "4": {"title": "Key_E4", "desc": "Key_E4D", "icon": "tile"},
    "5": {"title": "Key_E5", "desc": None, "icon": "arrow"},
}

SKINS = {"Weapon3": ["Weapon3_desert"], "Weapon7": ["Weapon7_night", "Weapon7_gold"]}

SHOP_BALANCE = {
    "prices": {"RC": [100, 123, 150], "EC": [400, 600], "LG": [10, 20], "MC": [2000]},
    "economy": {
        "3": {"L": 1}, "1": {"L": 1}, "9": {"L": 2}, "5": {"L": 1, "G": 3}, "61": {"L": 2, "G": 3}, "50": {"L": 1, "G": 5},
        "2": {"L": 3}, "11": {"L": 2, "G": 3, "PC": 1.1},
        "7": {"L": 2, "PC": 1.3},
        "14": {"L": 70, "G": 4, "BC": 1},
    },
    "shop": {"3": {"SR": 80.4, "A": 30.0, "SM": 50.0}, "61": {"SR": 10.0}, "7": {"A": 25.0}},
}


def write_shop(root):
    folder = root / "weapons"
    write_json(folder / "effects.json", EFFECTS)
    write_json(folder / "skins.json", SKINS)
