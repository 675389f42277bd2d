#pragma once

#include "calculator.h"
#include "painting/canvas.h"
#include "toolkit/qt_canvas.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

namespace kallistor {

// What the user can see of one control and what the handlers change of it. Fields
// that do not apply to the control's kind keep their defaults.
struct ControlState {
    QWidget *widget = nullptr;
    bool hidden = false; // hidden by the program (not merely inside a hidden panel)
    bool enabled = true;
    QRect geometry;
    Color color{};
    QString text;         // of an edit field or a label
    bool modified = false; // an edit field holding typed text not committed
    int cursor = 0;        // an edit field's cursor position
    int item = -1;         // a radio group's selected item
    bool checked = false;  // a check box
    QStringList lines;     // a list box

    // Equal for what the user sees as a change of the window: typed text not yet
    // committed is work in progress, not a step of its own.
    [[nodiscard]] bool same_step_as(const ControlState &other) const;
};

// The whole window as one value: the calculator (circuit, entry sessions, last
// solution), every control, and what the canvas shows. The canvas is kept as its
// pixels: a report painted over another keeps what the new one leaves unpainted, so
// it cannot be painted afresh from the circuit alone.
struct WindowState {
    Calculator calculator;
    std::vector<ControlState> controls; // every named control, in a fixed order
    bool results_shown = false;
    bool node_tags_shown = false;
    CanvasSnapshot canvas;
    std::string circuit_text; // the circuit file of `calculator`, to compare states
};

} // namespace kallistor
