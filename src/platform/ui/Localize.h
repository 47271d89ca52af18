#pragma once
// Gives the Label on the same node its text from the UI's localization: the current language's
// text for `key`, or the key itself when the table has none (logged once per key and language).
// Every live Localize is re-texted at once when the language changes.
#include <string>

#include "platform/scene/Component.h"

namespace platform {

class Localize : public Component {
public:
    explicit Localize(std::string key = {}) : key_(std::move(key)) {}
    const std::string& key() const { return key_; }
    void setKey(std::string key);
    // Sets the label's text from the current table (the UI system calls it on a change).
    void apply();

protected:
    void onAttach() override;
    void onDetach() override;

private:
    std::string key_;
};

}  // namespace platform
