// The window's events as the engine gets them: the mouse and each finger by its id going
// down, moving and up, keys by SDL's names, and a minimised or hidden window (a browser tab
// out of sight) as one trip to the background, on SDL's dummy video driver (no display
// needed).

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "hosts/sdl/sdl_host.h"
#include "sim/memory_services.h"

namespace wr {
namespace {

void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

SDL_Event key(SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        e.button.which = which;
    }
    return e;
}

SDL_Event finger(Uint32 type, float x, float y, SDL_FingerID id) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;  // SDL's fingers are in fractions of the window
    e.tfinger.y = y;
    return e;
}

TEST(WindowEvents, PointersAndKeysReachTheEngineByName) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    MemoryLog log;
    AssetCatalog assets;
    HostOptions options;
    options.width = 540;
    options.height = 960;
    std::string error;
    auto host = SdlHost::create(options, assets, log, error);
    unsetenv("SDL_VIDEODRIVER");  // read at start-up; the other tests draw without a window
    if (!host) GTEST_SKIP() << "no dummy window here: " << error;
    host->poll();  // whatever the window's opening sent

    push(key(SDLK_ESCAPE));
    push(key(SDLK_AC_BACK));
    push(key(SDLK_LEFT, 1));  // a held key repeating is not another press
    push(key(SDLK_RIGHT));
    push(mouse(SDL_MOUSEMOTION, 100, 200));
    push(mouse(SDL_MOUSEBUTTONDOWN, 100, 200));
    push(mouse(SDL_MOUSEBUTTONUP, 100, 200));
    push(mouse(SDL_MOUSEMOTION, 5, 5, SDL_TOUCH_MOUSEID));  // a finger's copy as a mouse
    push(mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_TOUCH_MOUSEID));
    // Two fingers at once, each by its own id: the engine tells them apart.
    push(finger(SDL_FINGERDOWN, 0.5f, 0.5f, 7));
    push(finger(SDL_FINGERDOWN, 0.25f, 0.75f, 9));
    push(finger(SDL_FINGERMOTION, 0.5f, 0.25f, 7));
    push(finger(SDL_FINGERUP, 0.5f, 0.25f, 7));
    std::vector<std::string> got;
    for (const HostEvent& e : host->poll()) {
        const std::string at = " " + std::to_string(int(e.x)) + "," + std::to_string(int(e.y)) + " " +
                               (e.pointer == Engine::kMouse ? std::string("mouse") : std::to_string(e.pointer));
        switch (e.kind) {
            case HostEventKind::Key: got.push_back("key " + e.key); break;
            case HostEventKind::PointerDown: got.push_back("down" + at); break;
            case HostEventKind::PointerMove: got.push_back("move" + at); break;
            case HostEventKind::PointerUp: got.push_back("up" + at); break;
            default: break;
        }
    }
    EXPECT_EQ(got, (std::vector<std::string>{"key Escape", "key AC Back", "key Right", "move 100,200 mouse",
                                             "down 100,200 mouse", "up 100,200 mouse", "down 270,480 7",
                                             "down 135,720 9", "move 270,240 7", "up 270,240 7"}));
    host->setHandCursor(true);  // without a real mouse it changes nothing, and never fails
    host->setHandCursor(false);
}

std::vector<HostEventKind> trips(SdlHost& host, std::initializer_list<SDL_WindowEventID> events) {
    for (SDL_WindowEventID id : events) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(id);
        SDL_PushEvent(&e);
    }
    std::vector<HostEventKind> out;
    for (const HostEvent& e : host.poll())
        if (e.kind == HostEventKind::Background || e.kind == HostEventKind::Foreground) out.push_back(e.kind);
    return out;
}

TEST(WindowEvents, AMinimisedWindowIsOneTripToTheBackgroundAndShowingOrHidingIsNone) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "none", 1);
    MemoryLog log;
    AssetCatalog assets;
    HostOptions options;
    std::string error;
    auto host = SdlHost::create(options, assets, log, error);
    ASSERT_TRUE(host) << error;
    host->poll();  // what the window's creation sent
    using K = HostEventKind;
    EXPECT_EQ(trips(*host, {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_MINIMIZED}), (std::vector<K>{K::Background}));
    EXPECT_EQ(trips(*host, {SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_RESTORED}), (std::vector<K>{K::Foreground}));
    // What a reparenting window manager sends a new window before its first frame.
    EXPECT_EQ(trips(*host, {SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN}),
              (std::vector<K>{}));
    EXPECT_EQ(trips(*host, {SDL_WINDOWEVENT_HIDDEN}), (std::vector<K>{}));
    EXPECT_EQ(trips(*host, {SDL_WINDOWEVENT_MINIMIZED}), (std::vector<K>{K::Background}));
    EXPECT_EQ(trips(*host, {SDL_WINDOWEVENT_RESTORED}), (std::vector<K>{K::Foreground}));
}

}  // namespace
}  // namespace wr
