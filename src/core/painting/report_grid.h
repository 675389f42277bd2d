#pragma once

#include "circuit/complex.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kallistor {

// The report is laid out in a grid of four columns and five rows of 85 px cells
// below the diagram.
inline constexpr int report_row_count = 5;
// Row lines, px: 303 + 85 k; the last closes row 5.
inline constexpr std::array<int, report_row_count + 1> report_rows{303, 388, 473, 558, 643, 728};
// Left edges of the columns, px: generator, line, consumer A, consumer B.
inline constexpr std::array<int, 4> report_columns{1, 322, 650, 1024};
inline constexpr int report_text_indent = 20; // px from a column's left edge
inline constexpr int report_line_pitch = 15;  // px between value lines

// x of the text lines in report column `column` (0 ... 3): 21, 342, 670, 1044.
[[nodiscard]] constexpr int report_text_x(int column)
{
    return report_columns[static_cast<std::size_t>(column)] + report_text_indent;
}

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
// value "%9.4f" followed by `rect_suffix`. The sign test uses the printed value, so
// -0.004 degrees shows the plus separator and 0.00, and so does any angle of a
// magnitude that prints as 0.0000.
[[nodiscard]] std::string value_line(std::string_view label, SeparatorPair separators,
                                     bool display_polar, Real first, Real second,
                                     std::string_view rect_suffix = {});

// A text of the report at its place in the window, px (top-left corner).
struct PlacedText {
    int x = 0;
    int y = 0;
    std::string text;
    friend bool operator==(const PlacedText &, const PlacedText &) = default;
};

// One block of the report: its title line or lines, then its value lines.
struct ReportBlock {
    std::vector<PlacedText> lines;
    bool alert = false; // painted on red: says why there are no results
};

// Writes one block: the title on placement, then value lines one pitch apart. The
// cursor is the writer's own.
class BlockWriter {
public:
    // Places the block at x on `row_line`, with `title` at row_line + title_offset,
    // and moves the cursor `first_line_gap` further down to the first value line.
    BlockWriter(std::vector<ReportBlock> &blocks, int x, int row_line, int title_offset,
                std::string_view title, int first_line_gap);

    // A further title line, `gap` px below the title line before; the value lines
    // stay where the constructor put them.
    void title_line(std::string_view text, int gap);
    void line(std::string_view text);

private:
    ReportBlock &block() { return blocks_[index_]; }

    // By index: a later writer's block may move the vector.
    std::vector<ReportBlock> &blocks_;
    std::size_t index_;
    int x_;
    int y_;
    bool first_line_ = true;
};

} // namespace kallistor
