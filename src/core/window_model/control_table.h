#pragma once

#include "painting/canvas.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kallistor {

enum class ControlKind { label, edit, button, check_box, radio_group, panel, list_box };

// One control of the main window as it is made: what it is, where it sits in its
// parent (client pixels), its caption in German (shown through i18n) and its colour.
struct ControlRow {
    ControlKind kind = ControlKind::label;
    const char *name = "";
    const char *parent = nullptr; // nullptr: the window itself
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::string text; // caption, or an edit field's first text
    std::optional<Color> color;
    bool lowered = false;           // a panel's bevel
    std::vector<std::string> items; // a radio group's items
    int columns = 1;                // a radio group's columns
    int selected = -1;              // a radio group's item chosen at the start
};

// Every control of the main window. Rows of one parent are listed in tab order, and a
// parent comes before its children.
[[nodiscard]] const std::vector<ControlRow> &control_table();

// The rows of the table in tab order: depth first, a panel's controls right after the
// panel.
[[nodiscard]] std::vector<std::size_t> control_tab_order();

// The fields of the equivalence panels: they show the converted impedances and take
// no input.
[[nodiscard]] std::span<const char *const> display_fields();

} // namespace kallistor
