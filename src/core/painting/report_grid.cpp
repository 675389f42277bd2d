#include "painting/report_grid.h"

#include "circuit/number_text.h"

#include <cmath>

namespace kallistor {

std::string value_line(std::string_view label, SeparatorPair separators, bool display_polar,
                       Real first, Real second, std::string_view rect_suffix)
{
    std::string text(label);
    text += format_fixed(first, 9, 4);
    // What prints as zero counts as zero, and a magnitude of zero has no angle.
    if (display_polar)
        second = printed_value(first, 4) == 0 ? 0 : printed_value(second, 2);
    else
        second = printed_value(second, 4);
    text += second < 0 ? separators.minus : separators.plus;
    if (display_polar) {
        text += format_fixed(std::fabs(second), 6, 2);
        text += "° )";
    } else {
        text += format_fixed(std::fabs(second), 9, 4);
        text += rect_suffix;
    }
    return text;
}

BlockWriter::BlockWriter(std::vector<ReportBlock> &blocks, int x, int row_line, int title_offset,
                         std::string_view title, int first_line_gap)
    : blocks_(blocks), index_(blocks.size()), x_(x), y_(row_line + title_offset)
{
    std::vector<PlacedText> &lines = blocks_.emplace_back().lines;
    // The longest block has three title lines and one value line, or one title line
    // and four value lines.
    lines.reserve(5);
    lines.push_back({x_, y_, std::string(title)});
    y_ += first_line_gap;
}

void BlockWriter::title_line(std::string_view text, int gap)
{
    block().lines.push_back({x_, block().lines.back().y + gap, std::string(text)});
}

void BlockWriter::line(std::string_view text)
{
    if (!first_line_)
        y_ += report_line_pitch;
    first_line_ = false;
    block().lines.push_back({x_, y_, std::string(text)});
}

} // namespace kallistor
