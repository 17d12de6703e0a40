/*
 * Finds the one shown component of a type, initialises it on first use and, for reviews, opens a
 * store page. Creation runs through created and onCreated into Instance, which remembers the
 * component weakly and so never keeps it alive. A second copy is logged but stays in the scene.
 */
#pragma once
// The store review link, on a small base for components a scene holds once.

#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/engine.h"

namespace wr {

class InitOnceComponent : public Component {
public:
    void InitIfNeeded() {
        // The flag is set only after Init returns, so an Init that calls Instance on its own type
        // would enter itself again.
        if (_isInitialized) return;
        Init();
        _isInitialized = true;
    }
    void created() final { onCreated(); }

protected:
    virtual void Init() {}
    virtual void onCreated() {}

private:
    bool _isInitialized = false;
};

// T is the deriving class itself and must supply kClassName for the log lines; each T has its own
// _instance.
template <class T>
class SingletonComponent : public InitOnceComponent {
public:
    // The remembered instance, looked for among the shown components when it is empty.
    static std::shared_ptr<T> Instance(Engine& engine) {
        // Only the search tests for being shown: a remembered component is returned even if it has
        // been hidden since.
        auto found = _instance.lock();
        if (!found) {
            for (Component* c : engine.components()) {
                if (auto* t = dynamic_cast<T*>(c); t && c->object().shownInScene()) {
                    found = std::static_pointer_cast<T>(t->shared_from_this());
                    break;
                }
            }
            _instance = found;
        }
        if (!found) {
            engine.services().log->error(std::string(T::kClassName) + " is nothing");
            return nullptr;
        }
        found->InitIfNeeded();
        return found;
    }
    // Drops the reference only; the component keeps its initialised state, and the next Instance
    // call searches again.
    static void forget() { _instance.reset(); }

protected:
    void onCreated() final {
        if (Instance(engine()).get() != this) engine().services().log->error(std::string(T::kClassName) + " is duplicated");
    }

private:
    static inline std::weak_ptr<T> _instance;
};

class ReviewManager : public SingletonComponent<ReviewManager> {
public:
    static constexpr const char* kClassName = "ReviewManager";
    static constexpr const char* kStorePage = "market://details?id=";

    int32_t _iosID = 0;
    std::string _androidID;

    bool CanReviewInApp() const { return _canReviewInApp; }
    void RequestReview() { services().system->openUrl(kStorePage + _androidID); }

protected:
    void Init() override {}

private:
    bool _canReviewInApp = false;
};

}  // namespace wr
