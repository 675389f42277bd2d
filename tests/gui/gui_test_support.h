#pragma once

#include "toolkit/dialogs.h"
#include "toolkit/message.h"

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QRect>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kallistor::test {

struct RecordedMessage {
    MessageKind kind;
    std::string text;
};

// Records show_message calls instead of showing dialogs, for its lifetime.
class MessageRecorder {
public:
    MessageRecorder()
        : previous_(set_message_hook([this](MessageKind kind, std::string_view text) {
              messages.push_back({kind, std::string(text)});
              if (on_message)
                  on_message();
          }))
    {
    }
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;
    ~MessageRecorder() { set_message_hook(std::move(previous_)); }

    std::vector<RecordedMessage> messages;
    std::function<void()> on_message; // runs inside show_message

private:
    MessageHook previous_;
};

// Answers the save question and the file dialog as a test says, and records what
// was asked, for its lifetime.
class DialogAnswers {
public:
    DialogAnswers()
        : previous_(set_dialog_hooks(
              {[this](const QString &document) {
                   asked.push_back(document);
                   return save_choice;
               },
               [this](FileDialogKind kind, const QString &suggested, const QString &filter) {
                   kinds.push_back(kind);
                   suggestions.push_back(suggested);
                   filters.push_back(filter);
                   return file;
               }}))
    {
    }
    DialogAnswers(const DialogAnswers &) = delete;
    DialogAnswers &operator=(const DialogAnswers &) = delete;
    ~DialogAnswers() { set_dialog_hooks(std::move(previous_)); }

    SaveChoice save_choice = SaveChoice::cancel;
    QString file;               // what the file dialog returns; empty: cancelled
    std::vector<QString> asked; // the documents the save question named
    std::vector<FileDialogKind> kinds;
    std::vector<QString> suggestions;
    std::vector<QString> filters;

private:
    DialogHooks previous_;
};

// The visible widget of `root` that lies over `control`, hiding its centre or more
// than a third of it; null when none does. Worked out from the widgets' places and
// their stacking (at the level where the two part, the later sibling lies on top),
// independently of how the program asks the same.
inline const QWidget *widget_over(const QWidget &root, const QWidget &control)
{
    // What of a widget shows: its rectangle in root's pixels, cut by its parents'.
    const auto shown_area = [&root](const QWidget &w) {
        QRect area(w.mapTo(&root, QPoint(0, 0)), w.size());
        for (const QWidget *p = w.parentWidget(); p && p != &root; p = p->parentWidget())
            area &= QRect(p->mapTo(&root, QPoint(0, 0)), p->size());
        return area;
    };
    const auto chain = [&root](const QWidget &w) {
        std::vector<const QWidget *> up;
        for (const QWidget *p = &w; p && p != &root; p = p->parentWidget())
            up.insert(up.begin(), p);
        return up;
    };
    const std::vector<const QWidget *> mine = chain(control);
    const auto lies_above = [&](const QWidget &other) {
        const std::vector<const QWidget *> theirs = chain(other);
        std::size_t k = 0;
        while (k < mine.size() && k < theirs.size() && mine[k] == theirs[k])
            ++k;
        if (k == mine.size() || k == theirs.size())
            return false; // one holds the other
        const QObjectList &siblings = k == 0 ? root.children() : mine[k - 1]->children();
        return siblings.indexOf(theirs[k]) > siblings.indexOf(mine[k]);
    };
    const QRect area = shown_area(control);
    for (const QWidget *other : root.findChildren<QWidget *>()) {
        if (other == &control || !other->isVisible() ||
            other->testAttribute(Qt::WA_TransparentForMouseEvents) ||
            other->isAncestorOf(&control) || control.isAncestorOf(other))
            continue;
        const QRect theirs = shown_area(*other);
        const QRect overlap = theirs & area;
        if (overlap.isEmpty() || !lies_above(*other))
            continue;
        if (theirs.contains(area.center()) ||
            3 * overlap.width() * overlap.height() > area.width() * area.height())
            return other;
    }
    return nullptr;
}

// Writes `bytes` as the whole file at `path`.
inline void write_all(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The whole file, or nothing when it cannot be read.
inline QByteArray read_all(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fails the running test when any modal dialog opens, and closes it, so that a
// forgotten dialog never hangs the test run.
class ModalDialogGuard {
public:
    ModalDialogGuard()
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "unexpected modal dialog \"" << modal->windowTitle().toStdString()
                              << "\"";
                modal->close();
            }
        });
        timer_.start();
    }

private:
    QTimer timer_;
};

// Waits (inside the nested loop of the dialog about to open) for the next modal
// dialog, hands it to `inspect` and closes it.
inline void close_next_dialog(std::function<void(QWidget &dialog)> inspect)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    // The dialog is looked at once it has become the active window (and so holds the
    // focus); on a busy machine that takes a few ticks after it appears. A dialog
    // that never becomes active is looked at after about two seconds.
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, ticks, inspect = std::move(inspect)] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || (!modal->isActiveWindow() && ++*ticks < 200))
            return;
        timer->stop();
        timer->deleteLater();
        inspect(*modal);
        modal->close();
    });
    timer->start();
}

// Waits for the next modal dialog to become active, hands it to `inspect`, then
// presses `key` with `modifiers` in it. Returns (once the dialog has gone, which the
// caller's call that opens it shows by returning) whether the key closed it; a dialog
// the key leaves open is closed after about two seconds.
class KeyForNextDialog {
public:
    KeyForNextDialog(Qt::Key key, Qt::KeyboardModifiers modifiers,
                     std::function<void(QWidget &dialog)> inspect = {})
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this, key, modifiers, inspect] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!pressed_) {
                if (!modal || (!modal->isActiveWindow() && ++ticks_ < 200))
                    return;
                if (inspect)
                    inspect(*modal);
                QWidget *focus = modal->focusWidget();
                QTest::keyClick(focus ? focus : modal, key, modifiers);
                pressed_ = true;
                ticks_ = 0;
                return;
            }
            if (modal && ++ticks_ > 200) {
                forced_ = true;
                modal->close();
            }
        });
        timer_.start();
    }

    // After the dialog's call returned: whether the key was pressed and closed it.
    [[nodiscard]] bool closed_by_key() const { return pressed_ && !forced_; }

private:
    QTimer timer_;
    bool pressed_ = false;
    bool forced_ = false;
    int ticks_ = 0;
};

// Every button of `dialog` has a mnemonic ("&Speichern"), each its own letter;
// empty when so, else what is wrong.
inline std::string mnemonic_fault(const QWidget &dialog)
{
    std::string fault;
    QString letters;
    for (const QAbstractButton *button : dialog.findChildren<QAbstractButton *>()) {
        if (!button->isVisible())
            continue;
        const QString text = button->text();
        const qsizetype at = text.indexOf(QLatin1Char('&'));
        const bool none = at < 0 || at + 1 >= text.size() || text[at + 1] == QLatin1Char('&');
        const bool shared = !none && letters.contains(text[at + 1].toLower());
        if (none || shared)
            fault.append(QStringLiteral("\"%1\" %2; ")
                             .arg(text, none ? QStringLiteral("has no mnemonic")
                                             : QStringLiteral("shares its letter"))
                             .toStdString());
        if (!none)
            letters.append(text[at + 1].toLower());
    }
    return fault;
}

} // namespace kallistor::test
