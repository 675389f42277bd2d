#pragma once

#include <QAccessible>
#include <QString>
#include <QTimer>

#include <functional>

class QWidget;

namespace kallistor {

// The content of a picture as text, for assistive technology. A canvas shows only
// paint, which a screen reader cannot read; this offers the same content (a report,
// line by line) as a read-only document among the accessible children of the widget
// that shows the picture. The text is made when it is read and kept until changed()
// says it may differ; while assistive technology listens, each change is announced
// once the events of the action that caused it are through.
class CanvasText {
public:
    CanvasText(QWidget &host, std::function<QString()> name, std::function<QString()> text);
    ~CanvasText();
    CanvasText(const CanvasText &) = delete;
    CanvasText &operator=(const CanvasText &) = delete;

    [[nodiscard]] QWidget &host() const { return host_; }
    [[nodiscard]] QString name() const { return name_ ? name_() : QString(); }
    [[nodiscard]] QString text() const;
    // The picture, or what its text is made of, changed.
    void changed();
    // The document's accessible interface, registered with QAccessible (which keeps
    // it) until this object goes.
    [[nodiscard]] QAccessibleInterface *accessible() const;

private:
    void announce();

    QWidget &host_;
    std::function<QString()> name_;
    std::function<QString()> source_;
    mutable QString text_;
    mutable bool stale_ = true;
    QString announced_; // the text assistive technology was last told of
    QTimer announce_timer_;
    mutable QAccessible::Id id_ = 0;
};

// Makes QAccessible offer a form's CanvasText among the form's children, and each Button
// as one push button named by its caption (without its caption label as a child). Call
// once, after the QApplication exists.
void install_accessible_factories();

} // namespace kallistor
