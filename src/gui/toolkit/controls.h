#pragma once

#include "painting/canvas.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QButtonGroup;
class QRadioButton;

namespace kallistor {

// Paints `color` behind the widget itself instead of showing its parent's background,
// and fixes the colour of the text on it (and on every child that shows its parent's
// background) to the one that reads best there, whatever the desktop's palette: a
// fixed background with the desktop's text colour can leave the text invisible (light
// text of a dark palette on a light panel). Controls that paint a background of their
// own (edit fields, buttons, list boxes) keep the desktop's colours for it and its text.
void set_color(QWidget &widget, Color color);
// Fixes the text colours of `palette` to read on its window colour: black or white,
// whichever contrasts more, and a paler shade of it for disabled text.
void fix_text_colors(QPalette &palette);
// WCAG 2 contrast ratio of two colours, 1 ... 21.
[[nodiscard]] double contrast_ratio(QColor a, QColor b);
// `colour` moved toward `toward` just as far as it takes to read at `ratio` against
// `background`; toward black or white, whichever reads better, where `toward` itself
// does not read so well. Unchanged where it reads already.
[[nodiscard]] QColor readable_against(QColor colour, QColor background, QColor toward,
                                      double ratio);
// The colour the widget paints behind itself (its palette's window colour).
[[nodiscard]] Color color_of(const QWidget &widget);

// A one-line text field. Entering it selects the whole text. Its exit event fires
// when the focus really moves to another control of the window, never when the
// window merely loses activation (a modal dialog opening or closing). The undo and
// redo keys take back its typing while it has typing to take back, and otherwise
// reach the window's own undo and redo.
class Edit final : public QLineEdit {
public:
    explicit Edit(QWidget *parent);

    [[nodiscard]] std::string text() const;
    void set_text(std::string_view text);

    std::function<void(Edit &)> on_click;
    std::function<void(Edit &)> on_exit;
    // Gets every typed character (Enter as '\r'); setting it to 0 swallows the key.
    std::function<void(Edit &, char32_t &key)> on_key_press;

protected:
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// A framed group of radio buttons in columns. on_click fires whenever the selection
// changes, by the user or by set_item_index, and never when it stays the same. The
// group is one tab stop: its selected item.
class RadioGroup final : public QGroupBox {
public:
    RadioGroup(QWidget *parent, std::string_view caption, const std::vector<std::string> &items,
               int columns);

    [[nodiscard]] int item_index() const; // -1 when nothing is selected
    void set_item_index(int index);
    [[nodiscard]] int count() const { return static_cast<int>(buttons_.size()); }
    [[nodiscard]] std::string item(int index) const;
    [[nodiscard]] QRadioButton &button(int index) const { return *buttons_.at(index); }

    std::function<void()> on_click;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange_buttons();
    void keep_tab_stop_on_selection();

    QButtonGroup *group_;
    std::vector<QRadioButton *> buttons_;
    int columns_;
};

// on_click fires whenever the checked state changes, by the user or by set_checked.
// set_color colours its whole background.
class CheckBox final : public QCheckBox {
public:
    CheckBox(QWidget *parent, std::string_view caption);

    [[nodiscard]] bool checked() const { return isChecked(); }
    void set_checked(bool checked) { setChecked(checked); }

    std::function<void()> on_click;
};

// A coloured container with a raised outer border and, optionally, a sunken inner one.
class Panel final : public QFrame {
public:
    Panel(QWidget *parent, Color color, bool inner_lowered);

    [[nodiscard]] bool inner_lowered() const { return inner_lowered_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool inner_lowered_;
};

// Static text on its parent's background. Setting a text sizes the label to it and
// tells the form that captions changed (see Form::captions_changed).
class Label final : public QLabel {
public:
    Label(QWidget *parent, std::string_view text);

    [[nodiscard]] std::string text() const;
    void set_text(std::string_view text);
};

// A list of text lines in a fixed-pitch font, 14 pixels per line.
class ListBox final : public QListWidget {
public:
    explicit ListBox(QWidget *parent);

    void clear_lines() { clear(); }
    void add_line(std::string_view line);
    [[nodiscard]] int line_count() const { return count(); }
    [[nodiscard]] std::string line(int index) const;
};

// A push button whose caption is centred and word-wrapped: the runs of blanks in a
// long caption decide where its lines break. Return and Enter press it when it has
// the focus, as Space does. Its accessible name is its caption with the blank runs
// closed up, as the caption is a label of its own and not the button's text.
class Button final : public QPushButton {
public:
    Button(QWidget *parent, std::string_view caption);

    [[nodiscard]] std::string caption() const;
    void set_caption(std::string_view caption);
    [[nodiscard]] const QLabel &caption_label() const { return *caption_; }

    std::function<void()> on_click;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *caption_;
};

[[nodiscard]] QString to_qstring(std::string_view text);
// A German text of the program in the language in use, as Qt holds it: for a text
// kept in a table and marked with I18N_NOOP where it is written.
[[nodiscard]] QString shown(const char *german);

} // namespace kallistor
