#pragma once

#include "toolkit/controls.h"

#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kallistor {

// Silences the click handlers of every radio group and check box while the program
// sets them to a circuit it shows (one loaded, or a state undo brings back): the
// circuit is already what they would make it.
class QuietHandlers {
public:
    explicit QuietHandlers(const std::map<std::string, QWidget *, std::less<>> &controls)
    {
        for (const auto &[name, widget] : controls) {
            if (auto *group = dynamic_cast<RadioGroup *>(widget))
                saved_.emplace_back(&group->on_click, std::exchange(group->on_click, {}));
            else if (auto *box = dynamic_cast<CheckBox *>(widget))
                saved_.emplace_back(&box->on_click, std::exchange(box->on_click, {}));
        }
    }
    QuietHandlers(const QuietHandlers &) = delete;
    QuietHandlers &operator=(const QuietHandlers &) = delete;
    ~QuietHandlers()
    {
        for (auto &[slot, handler] : saved_)
            *slot = std::move(handler);
    }

private:
    std::vector<std::pair<std::function<void()> *, std::function<void()>>> saved_;
};

} // namespace kallistor
