#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kallistor {

// The steps a user can take back and forward again. Each step is kept as the whole
// state on one side of it (a snapshot): the state before it while it can be undone,
// the state after it while it can be redone. A snapshot is simpler to get right than
// a command that knows how to reverse itself, and the window's state is a value of a
// few ten kilobytes, so `limit` steps stay well within bounds.
//
// Invariants: each side holds at most `limit` steps (the redo side only takes what
// the undo side gives up); a new step drops every step that could have been redone.
template <class State> class UndoHistory {
public:
    struct Step {
        std::string name; // what the user did, as the menu names it
        State state;
    };

    explicit UndoHistory(std::size_t limit) : limit_(limit) {}

    // A step named `name` took the window from `before` to its current state.
    void record(std::string name, State before)
    {
        undo_.push_back({std::move(name), std::move(before)});
        if (undo_.size() > limit_)
            undo_.pop_front();
        redo_.clear();
    }

    // The state before the last step; `current` goes to the redo side.
    std::optional<State> undo(State current) { return move_step(undo_, redo_, std::move(current)); }
    // The state after the step undone last; `current` goes back to the undo side.
    std::optional<State> redo(State current) { return move_step(redo_, undo_, std::move(current)); }

    void clear()
    {
        undo_.clear();
        redo_.clear();
    }

    [[nodiscard]] bool can_undo() const { return !undo_.empty(); }
    [[nodiscard]] bool can_redo() const { return !redo_.empty(); }
    [[nodiscard]] std::string undo_name() const { return undo_.empty() ? "" : undo_.back().name; }
    [[nodiscard]] std::string redo_name() const { return redo_.empty() ? "" : redo_.back().name; }
    [[nodiscard]] std::size_t undo_count() const { return undo_.size(); }
    [[nodiscard]] std::size_t redo_count() const { return redo_.size(); }
    [[nodiscard]] std::size_t limit() const { return limit_; }

private:
    static std::optional<State> move_step(std::deque<Step> &from, std::deque<Step> &to,
                                          State current)
    {
        if (from.empty())
            return std::nullopt;
        Step step = std::move(from.back());
        from.pop_back();
        to.push_back({step.name, std::move(current)});
        return std::move(step.state);
    }

    std::size_t limit_;
    std::deque<Step> undo_;
    std::deque<Step> redo_;
};

} // namespace kallistor
