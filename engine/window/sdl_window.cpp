/*
 * Opens the SDL window with its GL context and wires it into the app. The plugin registers its
 * resources, opens the window, then installs a facade, a frame end and a runner that share
 * ownership of the SDL state. The state's destructor shuts SDL down once the last of them is gone.
 * If opening fails, the runner only returns an error code.
 */
#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/window/sdl_window_state.hpp"

namespace quill::window {
namespace detail {
namespace {

// SDL reads these attributes when it creates the window and context, so this has to run before
// both.
void request_gl_45_core() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // The renderer encodes sRGB itself; the window's buffer stores the bytes it is given.
    SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 0);
}

std::uint32_t window_flags(const WindowSettings& settings) {
    std::uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
    if (!settings.decorations) flags |= SDL_WINDOW_BORDERLESS;
    if (!settings.fixed_scale_one) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.fullscreen_monitor) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    return flags;
}

// The asked-for monitor, or the first one when the system has fewer.
int monitor_index(int wanted) {
    const int count = SDL_GetNumVideoDisplays();
    // With two monitors, index 1 stays 1 and index 5 becomes 0. A failed count is negative and
    // also gives 0.
    return wanted >= 0 && wanted < count ? wanted : 0;
}

// The cursor calls write CursorOptions rather than SDL, so the systems that read the options see
// what the window does; the frame end applies them.
class SdlWindowFacade : public app::WindowFacade {
public:
    SdlWindowFacade(std::shared_ptr<SdlWindow> window, ecs::World& world) : window_(std::move(window)), world_(world) {}
    // A string_view need not end in a null character, which SDL requires, hence the copy.
    void set_title(std::string_view title) override { SDL_SetWindowTitle(window_->window, std::string(title).c_str()); }
    void set_cursor_visible(bool visible) override {
        if (auto* cursor = world_.get_resource_mut<CursorOptions>()) cursor->visible = visible;
    }
    void set_cursor_grabbed(bool grabbed) override {
        // Ungrabbing sets None, so it also ends a Confined grab.
        if (auto* cursor = world_.get_resource_mut<CursorOptions>())
            cursor->grab_mode = grabbed ? CursorGrabMode::Locked : CursorGrabMode::None;
    }

private:
    std::shared_ptr<SdlWindow> window_;
    ecs::World& world_;  // the app's world, which owns this facade through Windows
};

}  // namespace

// Also runs for a partly opened window, so each handle is checked. The order matters: the context
// goes before its window, and SDL_Quit comes last.
SdlWindow::~SdlWindow() {
    if (icon_cursor) SDL_FreeCursor(icon_cursor);
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    // The window module is the only user of SDL.
    SDL_Quit();
}

OpenedWindow open_window(const WindowSettings& settings) {
    // Returns before an SdlWindow exists, so its destructor does not call SDL_Quit for a failed
    // start.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return {nullptr, SDL_GetError()};
    auto opened = std::make_shared<SdlWindow>();
    if (!settings.focused) {
        // Hints must be set before the window is created and shown to affect it.
        SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "1");
        // A fullscreen window that never had focus must not minimise itself.
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    }
    request_gl_45_core();
    const int position = settings.fullscreen_monitor
                             ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED_DISPLAY(monitor_index(*settings.fullscreen_monitor)))
                             : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    opened->window = SDL_CreateWindow(settings.title.c_str(), position, position, static_cast<int>(settings.width),
                                      static_cast<int>(settings.height), window_flags(settings));
    // The error text is copied into the result before opened is destroyed and its destructor calls
    // into SDL.
    if (!opened->window) return {nullptr, SDL_GetError()};
    opened->context = SDL_GL_CreateContext(opened->window);
    if (!opened->context) return {nullptr, fmt::format("no OpenGL 4.5 core context: {}", SDL_GetError())};
    // Needs the current context, which SDL_GL_CreateContext has just made current.
    apply_present_mode(present_mode_for(settings.vsync), *opened);
    if (settings.level == WindowLevel::AlwaysOnBottom) place_at_bottom(opened->window);
    // Sets the starting value, which picks the update policy until a focus event arrives.
    opened->focused = (SDL_GetWindowFlags(opened->window) & SDL_WINDOW_INPUT_FOCUS) != 0;
    return {opened, {}};
}

}  // namespace detail

void add_frame_drawer(app::App& app, FrameDrawer drawer) {
    // Makes sure the list exists, so a drawer can be added to an app without WindowPlugin.
    app.init_resource<FrameDrawers>();
    app.world().resource_mut<FrameDrawers>().drawers.push_back(std::move(drawer));
}

void WindowPlugin::build(app::App& app) {
    // Registered before the window is opened, so systems find these resources even when opening
    // fails.
    app.add_plugin(InputPlugin{})
        .init_resource<ClearColor>()
        .init_resource<Screenshots>()
        .init_resource<FrameDrawers>()
        .init_resource<WindowSize>()
        .init_resource<CursorOptions>()
        .insert_resource(present_mode_for(settings.vsync))
        .init_resource<app::Windows>();
    auto opened = detail::open_window(settings);
    if (!opened.window) {
        log::error("could not open the window: {}", opened.error);
        app.set_runner([](app::App&) { return 1; });
        return;
    }
    std::shared_ptr<detail::SdlWindow> window = opened.window;
    app.world().resource_mut<app::Windows>().open.push_back(std::make_shared<detail::SdlWindowFacade>(window, app.world()));
    // The lambda's copy of the pointer keeps the window alive as long as the app holds the
    // callback.
    app.add_frame_end([window](ecs::World& world) { detail::finish_frame(world, *window); });
    app.set_runner([window](app::App& running) { return detail::run_event_loop(running, *window); });
}

}  // namespace quill::window
