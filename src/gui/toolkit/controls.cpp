#include "toolkit/controls.h"

#include "language/language.h"
#include "toolkit/form.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

namespace kallistor {

namespace {

// Border shades of panels: highlight on the lit side, shadow on the other.
constexpr QColor bevel_highlight{255, 255, 255};
constexpr QColor bevel_shadow{160, 160, 160};

std::string to_std(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return {utf8.constData(), static_cast<std::size_t>(utf8.size())};
}

bool is_activation_change(const QFocusEvent &event)
{
    return event.reason() == Qt::ActiveWindowFocusReason || event.reason() == Qt::PopupFocusReason;
}

class FixedLineHeight final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), 14};
    }
};

} // namespace

QString to_qstring(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString shown(const char *german)
{
    return to_qstring(i18n(german));
}

namespace {

// WCAG 2 relative luminance of an sRGB colour, 0 (black) ... 1 (white).
double relative_luminance(QColor colour)
{
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) +
           0.0722 * linear(colour.blue());
}

} // namespace

double contrast_ratio(QColor a, QColor b)
{
    const double la = relative_luminance(a);
    const double lb = relative_luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readable_against(QColor colour, QColor background, QColor toward, double ratio)
{
    if (contrast_ratio(colour, background) >= ratio)
        return colour;
    if (contrast_ratio(toward, background) < ratio) {
        const QColor black(0, 0, 0);
        const QColor white(255, 255, 255);
        toward =
            contrast_ratio(black, background) >= contrast_ratio(white, background) ? black : white;
    }
    const auto mix = [&](double t) {
        const auto channel = [t](int from, int to) {
            return static_cast<int>(std::lround(from + t * (to - from)));
        };
        return QColor(channel(colour.red(), toward.red()), channel(colour.green(), toward.green()),
                      channel(colour.blue(), toward.blue()));
    };
    // The least share of `toward` that reads; the mixes read the better, the more of
    // it they hold.
    double lo = 0;
    double hi = 1;
    for (int k = 0; k < 24; ++k) {
        const double mid = (lo + hi) / 2;
        (contrast_ratio(mix(mid), background) >= ratio ? hi : lo) = mid;
    }
    // Rounding to whole channels may fall short by a hair.
    while (hi < 1 && contrast_ratio(mix(hi), background) < ratio)
        hi = std::min(hi + 1.0 / 256, 1.0);
    return mix(hi);
}

void fix_text_colors(QPalette &palette)
{
    const QColor background = palette.color(QPalette::Active, QPalette::Window);
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    const QColor text =
        contrast_ratio(black, background) >= contrast_ratio(white, background) ? black : white;
    // Disabled text halfway to the background: still legible, plainly not active.
    const QColor disabled((text.red() + background.red()) / 2,
                          (text.green() + background.green()) / 2,
                          (text.blue() + background.blue()) / 2);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::WindowText, text);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
}

void set_color(QWidget &widget, Color color)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, QColor(color.r, color.g, color.b));
    fix_text_colors(palette);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

Color color_of(const QWidget &widget)
{
    const QColor c = widget.palette().color(QPalette::Window);
    return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
            static_cast<std::uint8_t>(c.blue())};
}

Edit::Edit(QWidget *parent) : QLineEdit(parent)
{
    // Text at the top, as the fields of a row overlap the bottom of the row above.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextMargins(1, 1, 1, 0);
}

std::string Edit::text() const
{
    return to_std(QLineEdit::text());
}

void Edit::set_text(std::string_view text)
{
    setText(to_qstring(text));
}

bool Edit::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->matches(QKeySequence::Undo) && !isUndoAvailable()) ||
            (key->matches(QKeySequence::Redo) && !isRedoAvailable())) {
            event->ignore();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void Edit::focusInEvent(QFocusEvent *event)
{
    // A screen reader reads the field's name as the focus arrives.
    if (Form *form = form_of(*this))
        form->name_controls_if_due();
    QLineEdit::focusInEvent(event);
    if (!is_activation_change(*event))
        selectAll();
}

void Edit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (is_activation_change(*event))
        return;
    Form *form = form_of(*this);
    if (form && form->restoring_focus())
        return;
    if (on_exit) {
        const Form::ExitScope scope(form);
        on_exit(*this);
    }
}

void Edit::keyPressEvent(QKeyEvent *event)
{
    char32_t key = 0;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        key = U'\r';
    } else {
        const QList<uint> text = event->text().toUcs4();
        if (!text.isEmpty())
            key = text.front();
    }
    if (key != 0 && on_key_press) {
        on_key_press(*this, key);
        if (key == 0) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void Edit::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        on_click)
        on_click(*this);
}

RadioGroup::RadioGroup(QWidget *parent, std::string_view caption,
                       const std::vector<std::string> &items, int columns)
    : QGroupBox(to_qstring(caption), parent), group_(new QButtonGroup(this)),
      columns_(std::max(columns, 1))
{
    group_->setExclusive(true);
    for (const std::string &item : items) {
        auto *button = new QRadioButton(to_qstring(item), this);
        const int index = static_cast<int>(buttons_.size());
        group_->addButton(button, index);
        buttons_.push_back(button);
        button->installEventFilter(this); // see keep_tab_stop_on_selection
        connect(button, &QAbstractButton::toggled, this, [this](bool checked) {
            keep_tab_stop_on_selection();
            // The button losing the selection toggles too; report each change once.
            if (checked && on_click)
                on_click();
        });
    }
    keep_tab_stop_on_selection();
    arrange_buttons();
}

int RadioGroup::item_index() const
{
    return group_->checkedId();
}

void RadioGroup::set_item_index(int index)
{
    if (index == item_index())
        return;
    if (index < 0 || index >= count()) {
        if (QAbstractButton *checked = group_->checkedButton()) {
            group_->setExclusive(false);
            checked->setChecked(false);
            group_->setExclusive(true);
        }
        return;
    }
    buttons_[static_cast<std::size_t>(index)]->setChecked(true);
}

std::string RadioGroup::item(int index) const
{
    return to_std(buttons_.at(static_cast<std::size_t>(index))->text());
}

// Only the selected item (the first while none is) takes the focus by Tab; any
// item takes it by a click or by the arrow keys. An item that has the focus keeps
// the stop until it loses the focus, so that Tab leaves the group from there. Qt
// gives the stop to every item that gets the focus, one that is not selected too (a
// press whose click a refused entry swallowed), and leaves it there.
void RadioGroup::keep_tab_stop_on_selection()
{
    int stop = std::max(item_index(), 0);
    for (int k = 0; k < count(); ++k)
        if (buttons_[static_cast<std::size_t>(k)]->hasFocus())
            stop = k;
    for (int k = 0; k < count(); ++k)
        buttons_[static_cast<std::size_t>(k)]->setFocusPolicy(k == stop ? Qt::StrongFocus
                                                                        : Qt::ClickFocus);
}

bool RadioGroup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut)
        keep_tab_stop_on_selection();
    return QGroupBox::eventFilter(watched, event);
}

// An etched frame whose top line runs through the middle of the caption.
void RadioGroup::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const int top = metrics.height() / 2;
    painter.setPen(bevel_shadow);
    painter.drawRect(0, top, width() - 2, height() - top - 2);
    painter.setPen(bevel_highlight);
    painter.drawRect(1, top + 1, width() - 2, height() - top - 2);
    const QString caption = title();
    if (caption.isEmpty())
        return;
    const QRect caption_box(8, 0, metrics.horizontalAdvance(caption) + 2, metrics.height());
    painter.fillRect(caption_box, palette().color(QPalette::Window));
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(caption_box.left() + 1, metrics.ascent(), caption);
}

void RadioGroup::resizeEvent(QResizeEvent *event)
{
    QGroupBox::resizeEvent(event);
    arrange_buttons();
}

// The items fill the columns top to bottom, each column as wide as the inner width
// allows; the last column may use the rest of the frame.
void RadioGroup::arrange_buttons()
{
    const int n = count();
    if (n == 0)
        return;
    const int text_height = fontMetrics().height();
    const int per_column = (n + columns_ - 1) / columns_;
    const int column_width = std::max((width() - 10) / columns_, 1);
    const int inner = std::max(height() - text_height - 5, per_column);
    const int slot_height = inner / per_column;
    const int top_margin = text_height + 1 + (inner % per_column) / 2;
    for (int k = 0; k < n; ++k) {
        QRadioButton *button = buttons_[static_cast<std::size_t>(k)];
        const int column = k / per_column;
        const int x = column * column_width + 8;
        const int w = column == columns_ - 1 ? std::max(width() - x - 1, 1) : column_width;
        const int h = std::max(slot_height, button->sizeHint().height());
        const int y = (k % per_column) * slot_height + top_margin + (slot_height - h) / 2;
        button->setGeometry(x, y, w, h);
    }
}

CheckBox::CheckBox(QWidget *parent, std::string_view caption)
    : QCheckBox(to_qstring(caption), parent)
{
    // A check box fills its background with the Button role, which set_color leaves
    // alone; the Window role shows the colour set.
    setBackgroundRole(QPalette::Window);
    connect(this, &QAbstractButton::toggled, this, [this] {
        if (on_click)
            on_click();
    });
}

Panel::Panel(QWidget *parent, Color color, bool inner_lowered)
    : QFrame(parent), inner_lowered_(inner_lowered)
{
    setFrameShape(QFrame::NoFrame);
    set_color(*this, color);
}

void Panel::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    const int r = width() - 1;
    const int b = height() - 1;
    auto bevel = [&painter](int left, int top, int right, int bottom, QColor lit, QColor dark) {
        painter.setPen(lit);
        painter.drawLine(left, top, right, top);
        painter.drawLine(left, top, left, bottom);
        painter.setPen(dark);
        painter.drawLine(left, bottom, right, bottom);
        painter.drawLine(right, top, right, bottom);
    };
    bevel(0, 0, r, b, bevel_highlight, bevel_shadow);
    if (inner_lowered_)
        bevel(1, 1, r - 1, b - 1, bevel_shadow, bevel_highlight);
}

Label::Label(QWidget *parent, std::string_view text) : QLabel(to_qstring(text), parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setMargin(0);
    setIndent(0);
    // Static text lies beneath the fields it labels, never on top of them.
    lower();
}

std::string Label::text() const
{
    return to_std(QLabel::text());
}

void Label::set_text(std::string_view text)
{
    setText(to_qstring(text));
    resize(fontMetrics().horizontalAdvance(QLabel::text()), height());
    if (Form *form = form_of(*this))
        form->captions_changed();
}

ListBox::ListBox(QWidget *parent) : QListWidget(parent)
{
    QFont fixed(QStringLiteral("Courier New"));
    fixed.setStyleHint(QFont::Monospace);
    fixed.setPixelSize(11);
    setFont(fixed);
    setUniformItemSizes(true);
    setItemDelegate(new FixedLineHeight(this));
}

void ListBox::add_line(std::string_view line)
{
    addItem(to_qstring(line));
}

std::string ListBox::line(int index) const
{
    const QListWidgetItem *entry = item(index);
    return entry ? to_std(entry->text()) : std::string();
}

Button::Button(QWidget *parent, std::string_view caption)
    : QPushButton(parent), caption_(new QLabel(to_qstring(caption), this))
{
    caption_->setTextFormat(Qt::PlainText);
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setWordWrap(true);
    caption_->setMargin(0);
    caption_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(caption_->text().simplified());
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (on_click)
            on_click();
    });
}

std::string Button::caption() const
{
    return to_std(caption_->text());
}

void Button::set_caption(std::string_view caption)
{
    caption_->setText(to_qstring(caption));
    setAccessibleName(caption_->text().simplified());
}

// Outside a dialog a focused QPushButton lets Return pass to its parent. Holding
// the key presses the button once.
void Button::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QPushButton::keyPressEvent(event);
        return;
    }
    if (!event->isAutoRepeat())
        click();
    event->accept();
}

void Button::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    caption_->setGeometry(rect().adjusted(2, 1, -2, -1));
}

} // namespace kallistor
