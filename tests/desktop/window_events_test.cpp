// The desktop window's events as the game hears them: a minimised or hidden window (a
// browser tab out of sight) is the app in the background, one trip however many of its
// events arrive, and its return is one return. On SDL's dummy video driver: a real
// window that nobody sees.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "platform/desktop/sdl_host.h"
#include "platform/memory_services.h"

namespace wr {
namespace {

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

TEST(WindowEvents, AMinimisedOrHiddenWindowIsOneTripToTheBackground) {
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
    EXPECT_EQ(trips(*host, {SDL_WINDOWEVENT_HIDDEN}), (std::vector<K>{K::Background}));
    EXPECT_EQ(trips(*host, {SDL_WINDOWEVENT_SHOWN}), (std::vector<K>{K::Foreground}));
    EXPECT_EQ(trips(*host, {SDL_WINDOWEVENT_MINIMIZED}), (std::vector<K>{K::Background}));
    EXPECT_EQ(trips(*host, {SDL_WINDOWEVENT_RESTORED}), (std::vector<K>{K::Foreground}));
}

}  // namespace
}  // namespace wr
