// Sound one-shots over SDL_mixer. A missing sound device is normal (CI, remote
// sessions, headless scripts): the game plays on in silence.

#include <SDL.h>
#include <SDL_mixer.h>

#include <map>

#include "hosts/sdl/sdl_host.h"

namespace wr {

namespace {
constexpr int kFirstChannels = 16;  // more are added when every one is busy
}

struct SdlAudio::Mixer {
    std::map<std::string, Mix_Chunk*> chunks;  // null: the file could not be read
    int channels = kFirstChannels;

    ~Mixer() {
        Mix_HaltChannel(-1);
        for (auto& [name, chunk] : chunks)
            if (chunk) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
};

SdlAudio::SdlAudio(bool useDevice, const AssetCatalog& assets, Log& log) : assets_(assets), log_(log) {
    if (!useDevice) {
        silentReason_ = "headless";
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        silentReason_ = std::string("no audio subsystem: ") + SDL_GetError();
        return;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        silentReason_ = std::string("no sound device: ") + Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    mixer_ = std::make_unique<Mixer>();
    Mix_AllocateChannels(mixer_->channels);
}

SdlAudio::~SdlAudio() = default;

bool SdlAudio::silent() const { return !mixer_; }

void SdlAudio::forgetSounds() {
    if (!mixer_) return;
    Mix_HaltChannel(-1);
    for (auto& [name, chunk] : mixer_->chunks)
        if (chunk) Mix_FreeChunk(chunk);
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
            chunk = Mix_LoadWAV(path->string().c_str());
            if (!chunk) log_.error("audio: cannot read sound \"" + clip + "\" (" + Mix_GetError() + ")");
        } else {
            log_.error("audio: sound \"" + clip + "\" is not among the assets");
        }
        found = mixer_->chunks.emplace(clip, chunk).first;
    }
    if (!found->second) return;
    if (Mix_PlayChannel(-1, found->second, 0) < 0) {
        mixer_->channels *= 2;
        Mix_AllocateChannels(mixer_->channels);
        Mix_PlayChannel(-1, found->second, 0);
    }
}

}  // namespace wr
