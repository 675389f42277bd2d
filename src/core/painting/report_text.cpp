/*
 * Flattens the laid-out report into one string: the blocks from make_report keep their order and
 * lose their coordinates and alert flag, then the caller's messages follow.
 */
#include "painting/report_text.h"

#include "painting/report.h"

#include <algorithm>

namespace kallistor {

std::string report_text(const Circuit &circuit, const Solution &solution,
                        const std::vector<PlausibilityMessage> &messages)
{
    std::string text;
    const Report report = make_report(circuit, solution);
    for (const std::vector<ReportBlock> *blocks : {&report.inputs, &report.results}) {
        for (const ReportBlock &block : *blocks) {
            // The previous block already ended its last line, so one more line feed makes the
            // empty line; the first block gets none.
            if (!text.empty())
                text += '\n';
            for (const PlacedText &line : block.lines) {
                text += line.text;
                text += '\n';
            }
        }
    }
    for (const PlausibilityMessage &message : messages) {
        text += '\n';
        // Marks where this message begins, so the replacement below leaves earlier text alone:
        // "a\rb" becomes two lines.
        const std::size_t start = text.size();
        text += message.text;
        std::replace(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(), '\r', '\n');
        text += '\n';
    }
    return text;
}

} // namespace kallistor
