#include "painting/report_grid.h"

#include "circuit/number_text.h"

#include <cmath>

namespace kallistor {

void set_report_grid(CircuitState &state)
{
    for (int k = 0; k < static_cast<int>(state.report_rows.size()); ++k)
        state.report_rows[k] = report_first_row_line + report_row_height * k;
    state.report_columns = {1, 322, 650, 1024};
}

int report_text_x(const CircuitState &state, int column)
{
    return state.report_columns[column] + report_text_indent;
}

std::string value_line(std::string_view label, SeparatorPair separators, bool display_polar,
                       Real first, Real second, std::string_view rect_suffix)
{
    std::string text(label);
    text += format_fixed(first, 9, 4);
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

ReportBlock::ReportBlock(CircuitState &state, Canvas &canvas, int row_line, int title_offset,
                         std::string_view title, int first_line_gap)
    : state_(state), canvas_(canvas)
{
    state_.cursor_row = row_line;
    state_.cursor_y = row_line + title_offset;
    canvas_.text_out(state_.cursor_x, state_.cursor_y, title);
    state_.cursor_y += first_line_gap;
}

void ReportBlock::line(std::string_view text)
{
    if (!first_line_)
        state_.cursor_y += report_line_pitch;
    first_line_ = false;
    canvas_.text_out(state_.cursor_x, state_.cursor_y, text);
}

} // namespace kallistor
