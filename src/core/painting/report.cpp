#include "painting/report.h"

#include "painting/consumer_report.h"
#include "painting/input_echo.h"
#include "painting/network_report.h"
#include "painting/potential_table.h"

namespace kallistor {

Report make_report(const Circuit &circuit, const Solution &solution)
{
    // Room for the largest report: four input blocks, eight of the consumers, two of
    // the star points and six of the network.
    Report report;
    report.inputs.reserve(4);
    report.results.reserve(16);
    echo_inputs(circuit, solution, report.inputs);
    if (solution.refused()) {
        for (const ConsumerId id : consumer_ids)
            report_refusal(solution, id, report.results);
        return report;
    }
    for (const ConsumerId id : consumer_ids)
        report_consumer(circuit, solution, id, report.results);
    report_network(circuit, solution, report.results);
    return report;
}

void paint_blocks(const std::vector<ReportBlock> &blocks, Canvas &canvas)
{
    const Color brush = canvas.brush_color();
    const BrushStyle style = canvas.brush_style();
    for (const ReportBlock &block : blocks) {
        // The canvas draws text in black only: an alert stands out on red.
        if (block.alert)
            canvas.set_brush_color(colors::red);
        for (const PlacedText &line : block.lines)
            canvas.text_out(line.x, line.y, line.text);
        if (block.alert) {
            canvas.set_brush_color(brush);
            canvas.set_brush_style(style);
        }
    }
}

DiagramCaptions paint_recalculation(const Circuit &circuit, const Solution &solution,
                                    Canvas &canvas)
{
    canvas.set_font_name("courier_new");
    DiagramCaptions captions = draw_circuit(circuit, canvas);
    paint_report_cells(canvas);
    canvas.set_pen_color(colors::black);
    canvas.set_pen_width(1);
    canvas.set_brush_style(BrushStyle::solid);
    // Text is painted on the cell colours from here on.
    canvas.set_brush_color(colors::white);
    canvas.set_brush_style(BrushStyle::clear);

    wipe_table_strip(canvas);
    const Report report = make_report(circuit, solution);
    paint_blocks(report.inputs, canvas);
    draw_node_tags(canvas);
    paint_blocks(report.results, canvas);
    return captions;
}

} // namespace kallistor
