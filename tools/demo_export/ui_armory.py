"""The armory's layout screen "armory" (root "ShopNGUI"): category tabs, the six weapon slots, the item cell the
game clones sixteen times, the properties panel with the special effects and their popup, the price, buy, equip and
shoot buttons, the wallet, and the backdrop picture ui/armory/textures/armory_bg.png behind it all.

The right quarter of the window between the top and bottom strips is left free for the preview picture; the item
grid is scaled to 0.7 so four cells fit left of it."""

from .shop import STRINGS
from .ui import SHADOW, SLICED, box, label, sprite, widget
from .ui_screens import screen_with_demo_art, write_screen

RIGHT, LEFT, BOTTOM_LEFT = 5, 3, 6  # pivots: the point of the widget its node's position marks

TABS = [("BtnCategory1", "WEAPONS"), ("BtnCategory3", "WEAR"), ("BtnCategory6", "GADGETS"), ("BtnCategory_Misc", "MISC"),
        ("BtnCategory4", "BATTLE"), ("BtnCategory_Pets", "PETS"), ("BtnCategory8", "CRAFT")]
OTHER_GRIDS = [("GridCategoriesWear", ["HATS", "BOOTS"]), ("GridCategoriesGadgets", ["MINES", "JETPACK", "SHIELD"]),
               ("GridCategoriesMisc", ["FLAGS"]), ("GridCategoriesBattle", ["PASSES", "BOOSTS"]),
               ("GridCategoriesPets", ["DOGS", "CATS"]), ("GridCategoriesCraft", ["PARTS", "RECIPES"])]
SLOTS = [("PrimaryCategory", "PRIMARY"), ("BackupCategory", "BACKUP"), ("MeleeCategory", "MELEE"),
         ("SpecilCategory", "SPECIAL"), ("SniperCategory", "SNIPER"), ("PremiumCategory", "HEAVY")]
COIN = [1.0, 0.82, 0.2, 1.0]
GEM = [0.35, 0.8, 1.0, 1.0]
WHITE_ARROW = [1.0, 1.0, 1.0, 1.0]


def text(caption, size=16, **keys):
    return label(caption, "Dots", size, **keys)


def button(screen, name, parent, pos, caption, size=(120, 40), active=True):
    node = screen.node(name, parent, pos=pos, active=active, widget=widget(size[0], size[1], depth=2),
                       sprite=sprite("Demo", "button", SLICED), collider=box(*size), button={})
    screen.node(name + "Label", node, widget=widget(10, 10, depth=4), label=text(caption))
    return node


def pressed_frame(screen, name, parent, size):
    screen.node(name, parent, active=False, widget=widget(size[0] + 6, size[1] + 6, depth=3),
                sprite=sprite("Demo", "frame", SLICED, fill_center=False))


def icon(screen, name, parent, pos, colour, size=16, active=True):
    return screen.node(name, parent, pos=pos, active=active, widget=widget(size, size, depth=5, color=colour),
                       sprite=sprite("Demo", "thumb"))


def tabs_and_grids(screen, root):
    for n, (name, caption) in enumerate(TABS):
        tab = button(screen, name, root, (-615 + 130 * n, 345), caption)
        pressed_frame(screen, "PressedState", tab, (120, 40))
    container = screen.node("ContainerGrid", root)
    weapons = screen.node("GridCategoriesWeapons", container, active=False)
    for n, (name, caption) in enumerate(SLOTS):
        slot = screen.node(name, weapons, pos=(-615 + 130 * n, 280), widget=widget(120, 64, depth=1),
                           sprite=sprite("Demo", "panel", SLICED), collider=box(120, 64))
        pressed_frame(screen, "Pressed", slot, (120, 64))
        screen.node("PrimaryIcon", slot, pos=(0, -8), widget=widget(64, 40, depth=3), texture={"png": "textures/no_icon.png"})
        screen.node("PrimaryIcon (1)", slot, pos=(0, -8), widget=widget(40, 32, depth=3, color=[0.5, 0.5, 0.6, 1.0]),
                    sprite=sprite("Demo", "tile"))
        screen.node(name + "Label", slot, pos=(0, 22), widget=widget(10, 10, depth=4), label=text(caption, 12))
    for grid_name, cells in OTHER_GRIDS:
        grid = screen.node(grid_name, container, active=False)
        for n, caption in enumerate(cells):
            cell = screen.node("Cell", grid, pos=(-500 + 170 * n, 280), widget=widget(150, 64, depth=1),
                               sprite=sprite("Demo", "panel", SLICED), collider=box(150, 64))
            pressed_frame(screen, "Pressed", cell, (150, 64))
            screen.node("CellLabel", cell, widget=widget(10, 10, depth=4), label=text(caption))


def item_cell(screen, parent):
    cell = screen.node("ArmoryCell(Clone)", parent, widget=widget(170, 150, depth=1), collider=box(170, 150))
    screen.node("Bg", cell, widget=widget(170, 150, depth=1), sprite=sprite("Demo", "panel", SLICED))
    screen.node("BGrare", cell, pos=(0, 69), widget=widget(166, 8, depth=2), sprite=sprite("Demo", "bar", SLICED))
    screen.node("ItemTexture", cell, pos=(0, 18), widget=widget(96, 60, depth=3), texture={"png": "textures/no_icon.png"})
    screen.node("Level_Label_newbalance", cell, pos=(-72, -36), active=False, widget=widget(10, 10, depth=4, pivot=LEFT),
                label=text("LVL. 1"))
    price = screen.node("GunPrice", cell, pos=(-52, -60), widget=widget(10, 10, depth=4, pivot=LEFT), label=text("0"))
    icon(screen, "Coin", price, (-12, 0), COIN)
    icon(screen, "Gem", price, (-12, 0), GEM, active=False)
    icon(screen, "UpgradeArrow", price, (120, 0), WHITE_ARROW, active=False)
    screen.node("EQUIPPED", cell, pos=(0, -60), active=False, widget=widget(10, 10, depth=4),
                label=text("EQUIPPED", effect=SHADOW))
    icon(screen, "BoughtIndicator", cell, (70, 50), [0.4, 1.0, 0.4, 1.0], active=False)
    icon(screen, "SkinIndicator", cell, (46, 50), [1.0, 0.5, 0.9, 1.0], active=False)
    screen.node("SeceltionIndicator", cell, widget=widget(176, 156, depth=5), sprite=sprite("Demo", "frame", SLICED, fill_center=False))
    screen.node("Blink", cell, widget=widget(170, 150, depth=6, color=[1, 1, 1, 0.3]), sprite=sprite("Demo", "panel", SLICED))


def stat_rows(screen, panel, rows):
    for n, (row, value, caption) in enumerate(rows):
        node = screen.node(row, panel, pos=(0, 60 - 25 * n))
        if row == "WeaponEfficiency":
            icon(screen, "Icon", node, (-242, 0), WHITE_ARROW, size=12)
        screen.node("Label" if row == "WeaponEfficiency" else "Caption", node, pos=(-230, 0),
                    widget=widget(10, 10, depth=4, pivot=LEFT), label=text(caption))
        screen.node(value, node, pos=(20, 0), widget=widget(10, 10, depth=4, pivot=RIGHT), label=text("0"))
        screen.node("ArrowUp", node, pos=(34, 0), active=False, widget=widget(10, 10, depth=4), sprite=sprite("Demo", "arrow"))


def properties(screen, right):
    clip = screen.node("ClipPropertiesPanel", right)
    panel = screen.node("PanelProperties (OFF)", clip, pos=(-400, -200), active=False)
    guns = screen.node("Guns_Properties", panel)
    screen.node("GunName", guns, pos=(-105, 95), widget=widget(10, 10, depth=4), label=text("WEAPON", 24, effect=SHADOW))
    stat_rows(screen, guns, [("WeaponEfficiency", "Count", "DAMAGE"), ("Fire_Rate", "FireRateLabel", "FIRE RATE"),
                             ("Capacity", "CapacityLabel", "CLIP"), ("Mobility", "MobilityLabel", "MOBILITY"),
                             ("Rariry", "Label", "RARITY")])
    melee = screen.node("Melee_Properties", panel, active=False)
    screen.node("GunName", melee, pos=(-105, 95), widget=widget(10, 10, depth=4), label=text("WEAPON", 24, effect=SHADOW))
    stat_rows(screen, melee, [("WeaponEfficiency", "Count", "DAMAGE"), ("Fire_Rate", "FireRateMeleeLab", "SPEED"),
                              ("Mobility", "CapacityLabel", "MOBILITY"), ("Rarity", "Label", "RARITY")])
    special = screen.node("Special", panel, pos=(200, 0), scale=(1.5, 1.5), active=False)
    screen.node("DescriptionGadget", special, pos=(0, 40), widget=widget(10, 10, depth=4), label=text("-", 12))
    for name in ["EffectsLabel1", "EffectsLabel2", "EffectsLabel3", "EffectsLabel4", "EffectsLabel5"]:
        effect = screen.node(name, special, active=False, widget=widget(10, 10, depth=4), label=text("-", 12))
        screen.node("Icon", effect, pos=(-34, 0), widget=widget(10, 10, depth=4), sprite=sprite("Demo", "tile"))
    info = screen.node("PopupProperties_Btn", special, pos=(170, 0), widget=widget(56, 20, depth=2),
                       sprite=sprite("Demo", "button", SLICED), collider=box(56, 20))
    screen.node("InfoLabel", info, widget=widget(10, 10, depth=4), label=text("INFO", 12))


def effect_popup(screen, right):
    popup = screen.node("PopupProperties_Hint (OFF)", right, pos=(-700, -520), active=False,
                        panel={"alpha": 1.0, "depth": 20})
    # The backdrop's corner is the popup's origin, so everything placed in popup units sits on it.
    darken = screen.node("Darken", popup, widget=widget(1400, 920, depth=1, pivot=BOTTOM_LEFT, color=[0.08, 0.09, 0.12, 1.0]),
                         sprite=sprite("Demo", "window", SLICED), collider=[700.0, 460.0, 1400.0, 920.0])
    screen.node("Title_Label", darken, pos=(700, 820), widget=widget(10, 10, depth=4), label=text("-", 24, effect=SHADOW))
    screen.node("Label_close", darken, pos=(1200, 820), widget=widget(10, 10, depth=4), label=text("-"))
    hint = screen.node("Hint_cont", darken)
    grid = screen.node("Grid", hint)
    for _ in range(3):
        entry = screen.node("Entry", grid, active=False)
        screen.node("Perk_Icon", entry, pos=(-150, 0), widget=widget(40, 40, depth=4), sprite=sprite("Demo", "tile"))
        screen.node("Title_Label", entry, pos=(-110, 15), widget=widget(10, 10, depth=4, pivot=LEFT), label=text("-"))
        screen.node("Description_Label", entry, pos=(-110, -15), widget=widget(10, 10, depth=4, pivot=LEFT),
                    label=text("-", 12))


def buy_and_equip(screen, root):
    view = screen.node("ArmoryView", root)
    screen.node("NoOffers", view, pos=(-250, 100), active=False, widget=widget(10, 10, depth=4),
                label=text("NOTHING TO BUY HERE", 24, effect=SHADOW))
    props = screen.node("Properties (OFF)", view, pos=(-560, -40), active=False)
    equip = screen.node("btn0", props, widget=widget(150, 40, depth=1,
                                                      anchors={"bottom": {"target": None, "rel": 0.0, "abs": 20.0}}))
    button(screen, "BtnEquip", equip, (0, 0), "EQUIP", size=(150, 40), active=False)
    screen.node("Equipped", equip, active=False, widget=widget(10, 10, depth=4), label=text("EQUIPPED"))
    price_box = screen.node("btn2", props, pos=(720, -307), active=False)
    container = screen.node("PriceContainer", price_box, pos=(-80, 0))
    price = screen.node("Price", container)
    icon(screen, "Gold", price, (-50, 0), COIN, size=20)
    icon(screen, "Gem", price, (-50, 0), GEM, size=20, active=False)
    screen.node("PriceInfoLabel", price, pos=(-35, 0), widget=widget(10, 10, depth=4, pivot=LEFT), label=text("0", 24))
    button(screen, "BtnBuy", price_box, (70, 0), "BUY")
    button(screen, "BtnUpgrade", price_box, (200, 0), "UPGRADE", active=False)


def wallet(screen, root):
    icon(screen, "CoinIcon", root, (255, 345), COIN, size=20)
    screen.node("CoinsLabel", root, pos=(270, 345), widget=widget(10, 10, depth=4, pivot=LEFT), label=text("0"))
    icon(screen, "GemIcon", root, (440, 345), GEM, size=20)
    screen.node("GemLabel", root, pos=(455, 345), widget=widget(10, 10, depth=4, pivot=LEFT), label=text("0"))


def armory_screen(screen):
    screen.strings.update(STRINGS)
    screen.images["textures/armory_bg.png"] = (64, 36, backdrop_pixel)
    screen.images["textures/no_icon.png"] = (16, 10, lambda x, y: (90, 90, 100, 255))
    root = screen.node("ShopNGUI", root={"manual_height": 768.0})
    tabs_and_grids(screen, root)
    camera = screen.node("Camera", root)
    right = screen.node("Right (OFF)", camera, active=False)
    properties(screen, right)
    effect_popup(screen, right)
    items = screen.node("ItemsPanel", root, pos=(-250, 60), scale=(0.7, 0.7))
    item_cell(screen, items)
    buy_and_equip(screen, root)
    wallet(screen, root)
    button(screen, "Back_Button", root, (-600, -347), "BACK")
    button(screen, "BtnShoot", root, (560, -347), "SHOOT")


def backdrop_pixel(x, y):
    """A dark blue-grey wall, lighter towards the middle where the preview stands."""
    light = max(0, 40 - abs(x - 52) * 2 - abs(y - 18))
    return (28 + light, 32 + light, 44 + light, 255)


def write_ui_armory(root):
    screen = screen_with_demo_art("armory")
    armory_screen(screen)
    write_screen(root, screen)
