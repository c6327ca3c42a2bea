"""The mode select's layout screen "modes" (root "AllModesView"): the lobby's mode cells, and the
map selector with its one tab and one map cell, which the game turns into three tabs and a cell
per map."""

from .ui import SLICED, box, label, sprite, widget
from .ui_screens import screen_with_demo_art, write_screen

GREY = [0.6, 0.6, 0.65, 1.0]


def mode_cell(screen, column, name, pos):
    cell = screen.node(name, column, pos=pos, widget=widget(300, 200, depth=2), sprite=sprite("Demo", "panel", SLICED),
                       collider=box(300, 200), button={})
    holder = screen.node("PreviewHolder", cell, pos=(0, 30),
                         panel={"alpha": 1.0, "depth": 3, "clipping": 1, "clip": [0.0, 0.0, 280.0, 120.0]})
    screen.node("tex_MapPreview", holder, widget=widget(100, 100, depth=1))
    screen.node("tex_MapIcon", cell, pos=(-120, 70), widget=widget(40, 40, depth=4))
    screen.node("Label_Title", cell, pos=(0, -50), widget=widget(10, 10, depth=4), label=label("MODE", "Dots", 24))
    screen.node("Label_Description", cell, pos=(0, -80), widget=widget(10, 10, depth=4),
                label=label("", "Dots", 12))
    screen.node("LockedByXp", cell, pos=(120, 70), widget=widget(24, 24, depth=5), sprite=sprite("Demo", "thumb"))


def categories(screen, root):
    view = screen.node("CategorySelector_New", root)
    first = screen.node("Column_01", view, pos=(-340, 0))
    mode_cell(screen, first, "GMH_GameMode_Cell_New_Big", (0, 0))
    second = screen.node("Column_02", view, pos=(0, 0))
    mode_cell(screen, second, "GMH_GameMode_Cell_New", (0, 110))
    mode_cell(screen, second, "GMH_GameMode_Cell_New_2", (0, -110))
    third = screen.node("Column_03", view, pos=(340, 0))
    mode_cell(screen, third, "GMH_GameMode_Cell_Event", (0, 0))
    screen.node("ShopButton", view, pos=(560, 300), widget=widget(80, 40, depth=2), sprite=sprite("Demo", "button", SLICED))


def mode_tab(screen, layout):
    tab = screen.node("ModeTab", layout)
    holder = screen.node("Holder", tab, widget=widget(170, 70, depth=2), collider=box(170, 70))
    # The selected look brings its own title; the plain title shows only with the normal look.
    selected = screen.node("bg_selected", holder, widget=widget(170, 70, depth=3, color=[1.0, 0.85, 0.3, 1.0]),
                           sprite=sprite("Demo", "panel", SLICED))
    screen.node("bg_normal", holder, widget=widget(170, 70, depth=3, color=GREY), sprite=sprite("Demo", "panel", SLICED))
    screen.node("Name", holder, widget=widget(10, 10, depth=5), label=label("TAB", "Dots", 12))
    screen.node("Name_selected", selected, widget=widget(10, 10, depth=4), label=label("TAB", "Dots", 12))
    # The game moves the holder half a tab to the right; the icon sits at the holder's left end.
    container = screen.node("Container", tab, pos=(16, 0))
    screen.node("Icon", container, widget=widget(32, 32, depth=6))
    screen.node("XPLockedUI", tab, widget=widget(24, 24, depth=6), sprite=sprite("Demo", "thumb"))


def map_cell(screen, grid):
    cell = screen.node("MapCellSmall", grid, widget=widget(230, 170, depth=2), sprite=sprite("Demo", "panel", SLICED),
                       collider=box(230, 170))
    screen.node("tex_MapPreview", cell, pos=(0, 20), widget=widget(210, 110, depth=3))
    selected = screen.node("SelectedState", cell, widget=widget(236, 176, depth=5), sprite=sprite("Demo", "frame", SLICED,
                                                                                                fill_center=False))
    screen.node("SelectedLabel", selected, pos=(0, -60), widget=widget(10, 10, depth=6),
                label=label("MAP", "Dots", 12))
    # The cell's own name belongs to its normal look; the selected look repeats it.
    normal = screen.node("NotSelectedState", cell, widget=widget(230, 170, depth=1, color=GREY),
                         sprite=sprite("Demo", "panel", SLICED))
    screen.node("NameLabel", normal, pos=(0, -60), widget=widget(10, 10, depth=4), label=label("MAP", "Dots", 12))
    screen.node("TimerUI", cell, pos=(90, 70), widget=widget(24, 24, depth=6), sprite=sprite("Demo", "thumb"))


def map_selector(screen, root):
    selector = screen.node("ModeMapSelector (OFF)", root, active=False)
    tabs = screen.node("ModeSelector_default(Clone)", selector, pos=(-450, 300))
    mode_tab(screen, screen.node("Layout", tabs))
    grid_view = screen.node("MapSelector_grid(Clone)", selector)
    container = screen.node("Container", grid_view, pos=(0, 20))
    scroll = screen.node("Scroll View", container, panel={"alpha": 1.0, "depth": 2, "clipping": 1,
                                                          "clip": [0.0, 0.0, 1340.0, 400.0]})
    map_cell(screen, screen.node("Grid", scroll, pos=(-340, 100)))
    mode_view = screen.node("SelectedModeView", grid_view, pos=(300, 300))
    screen.node("ModeNameLabel", mode_view, widget=widget(10, 10, depth=4), label=label("MODE", "Dots", 24))
    info = screen.node("ModeInfo_default(Clone)", selector, pos=(0, -260))
    holder = screen.node("ModeDescription_Holder", info)
    screen.node("Label_ModeDescription", holder, widget=widget(10, 10, depth=4), label=label("", "Dots", 12))
    battle = screen.node("Button_Battle", selector, pos=(520, -320), widget=widget(200, 60, depth=4),
                         sprite=sprite("Demo", "button", SLICED), collider=box(200, 60), button={})
    screen.node("BattleLabel", battle, widget=widget(10, 10, depth=5), label=label("PLAY", "Dots", 24))


def modes_screen(screen):
    screen.strings["Key_2463"] = "Random map"
    root = screen.node("AllModesView", root={"manual_height": 768.0})
    categories(screen, root)
    map_selector(screen, root)
    back = screen.node("btn_back", root, pos=(-600, 330), widget=widget(120, 48, depth=4),
                       sprite=sprite("Demo", "button", SLICED), collider=box(120, 48), button={})
    screen.node("BackLabel", back, widget=widget(10, 10, depth=5), label=label("BACK", "Dots", 24))


def write_ui_modes(root):
    screen = screen_with_demo_art("modes")
    modes_screen(screen)
    write_screen(root, screen)
