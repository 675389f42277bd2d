#pragma once

#include "circuit/circuit_state.h"
#include "painting/canvas.h"

#include <string>
#include <string_view>

namespace kallistor {

// The report is painted in a grid of four columns and five rows of 85 px cells
// below the diagram; every block writes at the report cursor of the state.
inline constexpr int report_first_row_line = 303; // px
inline constexpr int report_row_height = 85;      // px
inline constexpr int report_text_indent = 20;     // px from a column's left edge
inline constexpr int report_line_pitch = 15;      // px between value lines

// Sets report_rows (303 + 85 k) and report_columns (1, 322, 650, 1024).
void set_report_grid(CircuitState &state);

// x of the text lines in report column `column` (0 ... 3): 21, 342, 670, 1044.
[[nodiscard]] int report_text_x(const CircuitState &state, int column);

// The two texts between a value's first and second number: chosen by the sign of
// the second number, plus when it is not negative (and when it is NaN).
struct SeparatorPair {
    std::string_view plus;
    std::string_view minus;
};

// Separator variants shared by several blocks.
inline constexpr SeparatorPair exp_separators{" · exp(+j ", " · exp(-j "};
inline constexpr SeparatorPair j_separators{" + j ", " - j "};
inline constexpr SeparatorPair wide_j_separators{"  + j ", "  - j "};

// One value line. In the magnitude and angle form (`display_polar`) `first` is the
// magnitude, formatted "%9.4f", and `second` the angle in degrees, shown as its
// absolute value "%6.2f" followed by "° )". In the real and imaginary form `first`
// is the real part "%9.4f" and `second` the imaginary part, shown as its absolute
// value "%9.4f" followed by `rect_suffix`. The sign test uses the unrounded value,
// so -0.004 degrees shows the minus separator and 0.00.
[[nodiscard]] std::string value_line(std::string_view label, SeparatorPair separators,
                                     bool display_polar, Real first, Real second,
                                     std::string_view rect_suffix = {});

// Draws one report block: the title on placement, then value lines one pitch apart.
// The cursor in the state follows: cursor_row on the row line, cursor_y on the line
// last drawn. cursor_x is left as it is, so a block may inherit the x of the block
// before it.
class ReportBlock {
public:
    // Places the block on `row_line`, draws `title` at row_line + title_offset and
    // moves the cursor `first_line_gap` further down to the first value line.
    ReportBlock(CircuitState &state, Canvas &canvas, int row_line, int title_offset,
                std::string_view title, int first_line_gap);

    void line(std::string_view text);

private:
    CircuitState &state_;
    Canvas &canvas_;
    bool first_line_ = true;
};

} // namespace kallistor
