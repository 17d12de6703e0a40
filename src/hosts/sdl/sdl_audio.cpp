// Sound one-shots over SDL_mixer. A missing sound device is normal (CI, remote
// sessions, headless scripts): the game plays on in silence.
//
// On the desktop SDL_mixer is loaded when the sound device is opened, not with the game:
// it brings a dozen libraries of its own (MIDI, trackers, JACK, GLib), and loading and
// starting them was a good part of a headless start, which never plays a sound.

#include <SDL.h>
#include <SDL_mixer.h>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <map>
#include <type_traits>

#include "hosts/sdl/sdl_host.h"

namespace wr {

namespace {

constexpr int kFirstChannels = 16;  // more are added when every one is busy

// The SDL_mixer functions the game calls.
struct MixerCalls {
    decltype(&Mix_Init) init = nullptr;
    decltype(&Mix_Quit) quit = nullptr;
    decltype(&Mix_OpenAudio) openAudio = nullptr;
    decltype(&Mix_CloseAudio) closeAudio = nullptr;
    decltype(&Mix_AllocateChannels) allocateChannels = nullptr;
    decltype(&Mix_LoadWAV) loadWav = nullptr;
    decltype(&Mix_FreeChunk) freeChunk = nullptr;
    decltype(&Mix_PlayChannel) playChannel = nullptr;
    decltype(&Mix_HaltChannel) haltChannel = nullptr;
};

#ifdef __EMSCRIPTEN__
// The browser's SDL_mixer is linked into the WebAssembly.
bool loadMixer(MixerCalls& mix, std::string&) {
    mix = MixerCalls{.init = &Mix_Init,
                     .quit = &Mix_Quit,
                     .openAudio = &Mix_OpenAudio,
                     .closeAudio = &Mix_CloseAudio,
                     .allocateChannels = &Mix_AllocateChannels,
                     .loadWav = &Mix_LoadWAV,
                     .freeChunk = &Mix_FreeChunk,
                     .playChannel = &Mix_PlayChannel,
                     .haltChannel = &Mix_HaltChannel};
    return true;
}
#else
constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.so.0";

// Opens SDL_mixer once, for the rest of the process (it is never unloaded: its
// libraries start threads and keep state of their own). False with REASON set when the
// library or one of its functions is missing.
bool loadMixer(MixerCalls& mix, std::string& reason) {
    void* library = dlopen(kMixerLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        reason = std::string("no ") + kMixerLibrary + ": " + dlerror();
        return false;
    }
    bool complete = true;
    auto find = [&](auto& call, const char* name) {
        call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(dlsym(library, name));
        if (!call && complete) {
            reason = std::string(kMixerLibrary) + " has no " + name;
            complete = false;
        }
    };
    find(mix.init, "Mix_Init");
    find(mix.quit, "Mix_Quit");
    find(mix.openAudio, "Mix_OpenAudio");
    find(mix.closeAudio, "Mix_CloseAudio");
    find(mix.allocateChannels, "Mix_AllocateChannels");
    find(mix.loadWav, "Mix_LoadWAV");
    find(mix.freeChunk, "Mix_FreeChunk");
    find(mix.playChannel, "Mix_PlayChannel");
    find(mix.haltChannel, "Mix_HaltChannel");
    return complete;
}
#endif

}  // namespace

struct SdlAudio::Mixer {
    MixerCalls mix;
    std::map<std::string, Mix_Chunk*> chunks;  // null: the file could not be read
    int channels = kFirstChannels;

    explicit Mixer(const MixerCalls& calls) : mix(calls) {}
    ~Mixer() {
        mix.haltChannel(-1);
        for (auto& [name, chunk] : chunks)
            if (chunk) mix.freeChunk(chunk);
        mix.closeAudio();
        mix.quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    int play(Mix_Chunk* chunk) { return mix.playChannel(-1, chunk, 0); }
};

SdlAudio::SdlAudio(bool useDevice, const AssetCatalog& assets, Log& log) : assets_(assets), log_(log) {
    if (!useDevice) {
        silentReason_ = "headless";
        return;
    }
    MixerCalls mix;
    if (!loadMixer(mix, silentReason_)) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        silentReason_ = std::string("no audio subsystem: ") + SDL_GetError();
        return;
    }
    mix.init(MIX_INIT_OGG);
    if (mix.openAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        silentReason_ = std::string("no sound device: ") + Mix_GetError();
        mix.quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    mixer_ = std::make_unique<Mixer>(mix);
    mix.allocateChannels(mixer_->channels);
}

SdlAudio::~SdlAudio() = default;

bool SdlAudio::silent() const { return !mixer_; }

void SdlAudio::forgetSounds() {
    if (!mixer_) return;
    mixer_->mix.haltChannel(-1);
    for (auto& [name, chunk] : mixer_->chunks)
        if (chunk) mixer_->mix.freeChunk(chunk);
    mixer_->chunks.clear();
}

bool SdlAudio::hasSound(const std::string& name) const { return assets_.hasSound(name); }

void SdlAudio::playOneShot(const std::string& clip) {
    remember(clip);
    if (muted()) return;
    if (!mixer_) {
        if (!saidSilent_) log_.info("audio: silent (" + silentReason_ + "); one-shots are not played");
        saidSilent_ = true;
        return;
    }
    auto found = mixer_->chunks.find(clip);
    if (found == mixer_->chunks.end()) {
        Mix_Chunk* chunk = nullptr;
        if (auto path = assets_.soundPath(clip)) {
            chunk = mixer_->mix.loadWav(path->string().c_str());
            if (!chunk) log_.error("audio: cannot read sound \"" + clip + "\" (" + Mix_GetError() + ")");
        } else {
            log_.error("audio: sound \"" + clip + "\" is not among the assets");
        }
        found = mixer_->chunks.emplace(clip, chunk).first;
    }
    if (!found->second) return;
    if (mixer_->play(found->second) < 0) {
        mixer_->channels *= 2;
        mixer_->mix.allocateChannels(mixer_->channels);
        mixer_->play(found->second);
    }
}

}  // namespace wr
