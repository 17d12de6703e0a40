#pragma once
// What the game's ad components share: the network lines they write, and the way they
// hand an SDK event to one of their handlers.

#include <memory>

#include "engine/component.h"

namespace wr::ads {

inline constexpr const char* kConnected = "ネットワークに接続されているよ!";
inline constexpr const char* kNotConnected = "ネットワークに未接続だっ! 通信環境をチェック!";

// An event handler that reaches COMPONENT through a handle: an event that arrives after
// the component's scene is gone finds nothing and does nothing.
template <class T, class... Args>
auto handlerOf(T& component, void (T::*handler)(Args...)) {
    std::weak_ptr<T> self = std::static_pointer_cast<T>(component.shared_from_this());
    return [self, handler](Args... args) {
        if (auto me = self.lock()) ((*me).*handler)(args...);
    };
}

}  // namespace wr::ads
