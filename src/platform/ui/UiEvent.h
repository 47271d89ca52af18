#pragma once
// A list of handlers a widget calls: a button's click, a slider's or toggle's new value, the
// UI's "back". Handlers run in the order added, on the main thread, during the frame's input
// update (before any script's update). A handler may add or remove handlers; those take effect
// from the next call.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace platform {

template <class... Args>
class UiEvent {
public:
    using Handler = std::function<void(Args...)>;
    // Returns an id for remove().
    uint32_t add(Handler handler) {
        handlers_.push_back({++lastId_, std::move(handler)});
        return lastId_;
    }
    void remove(uint32_t id) {
        for (size_t i = 0; i < handlers_.size(); ++i)
            if (handlers_[i].first == id) {
                handlers_.erase(handlers_.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }
    void clear() { handlers_.clear(); }
    size_t size() const { return handlers_.size(); }
    void operator()(Args... args) const {
        const auto snapshot = handlers_;  // handlers may change the list
        for (const auto& h : snapshot)
            if (h.second) h.second(args...);
    }

private:
    std::vector<std::pair<uint32_t, Handler>> handlers_;
    uint32_t lastId_ = 0;
};

}  // namespace platform
