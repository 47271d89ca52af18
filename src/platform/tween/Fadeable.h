#pragma once
// Something with an alpha that a fade tween can drive: a material's colour alpha, a UI panel's
// alpha. Materials and panels implement it; CallbackFadeable adapts a pair of functions.
#include <functional>
#include <utility>

namespace platform {

class Fadeable {
public:
    virtual ~Fadeable() = default;
    virtual float alpha() const = 0;
    virtual void setAlpha(float alpha) = 0;
};

// A Fadeable made of a getter and a setter, for targets that are not classes of their own.
class CallbackFadeable : public Fadeable {
public:
    CallbackFadeable(std::function<float()> get, std::function<void(float)> set)
        : get_(std::move(get)), set_(std::move(set)) {}
    float alpha() const override { return get_ ? get_() : 1.0f; }
    void setAlpha(float alpha) override {
        if (set_) set_(alpha);
    }

private:
    std::function<float()> get_;
    std::function<void(float)> set_;
};

}  // namespace platform
