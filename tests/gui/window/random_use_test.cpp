#include "gui_test_support.h"
#include "random_use_support.h"
#include "started_window.h"

#include "calculator.h"
#include "entry/entry_fields.h"
#include "files/circuit_file.h"
#include "painting/recording_canvas.h"
#include "toolkit/controls.h"
#include "toolkit/dialogs.h"
#include "toolkit/message.h"
#include "window/form1.h"
#include "window/main_window.h"
#include "window/phasor_window.h"

#include <QAction>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <bitset>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The program window (menu bar, files, undo, exports, phasor window around the form)
// driven by random user actions. After every action:
// - node 0 stays the reference (potential exactly 0);
// - the focus never rests in a control that is not on show, nor in one another
//   control covers (the node table over the middle of the window);
// - a recalculation run with both consumers entered and every stored input inside
//   its field's bounds leaves every shown result finite and paints no "nan"/"inf";
// - a refused commit changes no byte of the circuit or of the entry sessions and
//   leaves the typed text in its field; a number inside the bounds is never refused;
// - the circuit's opened conductors are those the check boxes show;
// - when the action recalculated and nothing wiped the results since, the drawing
//   of that recalculation (teed off the window canvas) equals the drawing of a fresh
//   recalculation by a copy of the calculator as it is now, and so does the node
//   table. The fresh recalculation runs on a new recording canvas: the report must
//   not depend on what the window drew before, and what the window shows must still
//   describe the circuit the action left behind;
// - the phasor window, while on show, has results exactly while the report is on show;
// - after a save that had to succeed (a name given, its folder there, no refused
//   text), the file reads back to the circuit the window holds, the window names that
//   file and its title has no "*"; a save that could not succeed said why;
// - after "Neu" or opening that went ahead (no question, or the question answered
//   with discard or with a save that succeeded) the window holds the start-up circuit
//   or the circuit the file reads to, nothing is left to undo and the title has no
//   "*"; opening a file that reads to no circuit said why; "Beenden" closes the
//   window exactly when it goes ahead;
// - undo and then redo of the same step (also several in a row) bring back the
//   circuit and the canvas pixels as they were before the undo;
// - a menu key pressed outside an edit field reaches its enabled action; an export
//   that had to succeed wrote its file (the text export exactly the report); copying
//   puts the report on the clipboard, or says there is none;
// - a real message box (some actions show their messages in one instead of the
//   recorder) closes on Return or Escape.
//
// KALLISTOR_RANDOM_SEED picks another seed, KALLISTOR_RANDOM_ACTIONS the number of
// actions. KALLISTOR_RANDOM_RECORD=FILE writes, after each action, what a person
// could see of the window (every control's state, the focus, the title, a digest of
// the form's pixels) to FILE, so that two builds can be compared run by run. A failure prints the seed and the tail of the action log; the same seed
// and action count replay the same run. A crash (a sanitizer's report ends the
// process) prints no log: KALLISTOR_RANDOM_TRACE=1 writes each line of the log to
// stderr as it is made.

namespace kallistor {
namespace {

constexpr std::uint64_t fixed_seed = 20190417;
constexpr int default_actions = 2000;

std::optional<std::uint64_t> environment_number(const char *name)
{
    const char *text = std::getenv(name);
    if (!text || !*text)
        return std::nullopt;
    std::uint64_t value = 0;
    const char *end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, value);
    if (ec != std::errc{} || ptr != end) {
        ADD_FAILURE() << name << " is no decimal number: " << text;
        return std::nullopt;
    }
    return value;
}

int action_count()
{
    const auto n = environment_number("KALLISTOR_RANDOM_ACTIONS");
    return n ? static_cast<int>(std::min<std::uint64_t>(*n, 100'000'000)) : default_actions;
}

// The byte image of a trivially copyable object, padding included: a refused commit
// writes nothing, so not even a padding byte may change.
template <class T> std::vector<unsigned char> bytes_of(const T &object)
{
    static_assert(std::is_trivially_copyable_v<T>);
    std::vector<unsigned char> bytes(sizeof(T));
    std::memcpy(bytes.data(), &object, sizeof(T));
    return bytes;
}

std::string first_difference(const std::vector<unsigned char> &before, const void *now)
{
    const auto *bytes = static_cast<const unsigned char *>(now);
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i] != bytes[i])
            return "first changed byte at offset " + std::to_string(i);
    return {};
}

std::string name_of(const QWidget *widget)
{
    if (!widget)
        return "(none)";
    std::string name = widget->objectName().toStdString();
    if (name.empty() && widget->parentWidget()) {
        const auto *radio = qobject_cast<const QRadioButton *>(widget);
        name = widget->parentWidget()->objectName().toStdString() +
               (radio ? "[" + radio->text().toStdString() + "]" : "/child");
    }
    return name;
}

class RandomUse : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        settings_ = std::make_unique<QSettings>(folder_.filePath(QStringLiteral("settings.ini")),
                                                QSettings::IniFormat);
        // A file that is no circuit and a folder where a file name is expected.
        QFile broken(folder_.filePath(QStringLiteral("kaputt.json")));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("{ \"sources\": nicht json");
        broken.close();
        ASSERT_TRUE(QDir(folder_.path()).mkdir(QStringLiteral("ordner.json")));
    }

    // Runs `actions` random actions from `seed`, in episodes that each start a new window.
    void run(std::uint64_t seed, int actions)
    {
        seed_ = seed;
        // A blinking text cursor would make the recorded pixels depend on the clock.
        if (record_)
            QApplication::setCursorFlashTime(0);
        test::Random random(seed);
        const auto start = std::chrono::steady_clock::now();
        while (action_ < actions && !failed_) {
            open_window();
            const int episode_end = action_ + 50 + static_cast<int>(random.below(550));
            log("--- new window");
            while (action_ < std::min(actions, episode_end) && !failed_ && !closed_) {
                act(random);
                settle();
                check_after_action();
                record_state();
                ++action_;
            }
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::cout << "[ random use ] seed " << seed << ": " << action_ << " actions in " << seconds
                  << " s (" << (seconds > 0 ? action_ / seconds : 0) << " per second), " << windows_
                  << " windows, " << recalculations_ << " recalculations ("
                  << checked_recalculations_ << " with both consumers entered, in "
                  << shapes_.count() << " of 256 circuit shapes), " << plausibility_messages_
                  << " plausibility messages, " << comparisons_ << " report comparisons, "
                  << commits_seen_ << " commits, " << refusals_ << " refusals, " << messages_
                  << " messages (" << real_boxes_ << " in real boxes), " << skipped_comparisons_
                  << " reports left on show during an entry\n"
                  << "[ random use ] window: " << menu_keys_ << " menu keys, " << saves_
                  << " saves read back, " << opens_ << " files opened, " << news_
                  << " new circuits, " << undos_ << " undos, " << redos_ << " redos ("
                  << undo_redo_comparisons_ << " compared with the state before the undo), "
                  << exports_ << " exports, " << phasor_toggles_ << " phasor check box clicks, "
                  << copies_ << " reports copied, " << quits_ << " windows closed\n";
        close_window();
    }

private:
    struct Commit {
        std::string field;
        std::string text;
        std::vector<unsigned char> circuit;
        std::vector<unsigned char> sessions;
    };

    struct LastRecalculation {
        std::vector<CanvasOp> ops;
        std::optional<NodePotentialLines> table;
        int wipes_before = 0;
    };

    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    void log(const std::string &line)
    {
        std::string entry = "#";
        entry += std::to_string(action_);
        entry += ' ';
        entry += line;
        if (trace_)
            std::cerr << entry << std::endl;
        log_.push_back(std::move(entry));
        if (log_.size() > 40)
            log_.pop_front();
    }

    void fail(const std::string &what)
    {
        if (failed_)
            return;
        failed_ = true;
        std::string tail;
        for (const std::string &line : log_)
            tail += "  " + line + "\n";
        ADD_FAILURE() << what << "\nseed " << seed_ << ", action #" << action_
                      << "; replay with KALLISTOR_RANDOM_SEED=" << seed_
                      << " KALLISTOR_RANDOM_ACTIONS=" << action_ + 1 << "\nlast actions:\n"
                      << tail;
    }

    void close_window()
    {
        before_undo_.clear();
        form_ = nullptr;
        window_.reset();
    }

    void open_window()
    {
        close_window();
        commits_.clear();
        closed_ = false;
        window_ = std::make_unique<MainWindow>(std::make_unique<TForm1>(), QSize(1600, 1000),
                                               settings_.get());
        form_ = &window_->form();
        window_->show();
        if (!QTest::qWaitForWindowActive(window_.get())) {
            fail("the window never became active");
            return;
        }
        ++windows_;
        edits_ = form_->findChildren<Edit *>();
        groups_ = form_->findChildren<RadioGroup *>();
        boxes_ = form_->findChildren<CheckBox *>();
        buttons_ = form_->findChildren<Button *>();
        for (QAction *entry : window_->findChildren<QAction *>())
            QObject::connect(entry, &QAction::triggered, window_.get(),
                             [this, name = entry->objectName()] { ++triggered_[name]; });

        recorder_.on_message = [this] { on_message(); };
        form_->observation.run_pipeline = [this](Calculator &calculator, Canvas &canvas) {
            return run_pipeline(calculator, canvas);
        };
        // Every commit starts in an exit or an Enter: remember what the circuit and
        // the sessions were.
        for (Edit *edit : edits_) {
            edit->on_exit = [this, inner = edit->on_exit](Edit &sender) {
                begin_commit(sender);
                inner(sender);
                commits_.pop_back();
            };
            edit->on_key_press = [this, inner = edit->on_key_press](Edit &sender, char32_t &key) {
                if (key != U'\r') {
                    inner(sender, key);
                    return;
                }
                begin_commit(sender);
                inner(sender, key);
                commits_.pop_back();
            };
        }
    }

    void begin_commit(Edit &field)
    {
        ++commits_seen_;
        commits_.push_back({field.objectName().toStdString(), field.text(),
                            bytes_of(form_->circuit()), bytes_of(form_->sessions())});
    }

    RecalculationResult run_pipeline(Calculator &calculator, Canvas &canvas)
    {
        ++recalculations_;
        const Circuit &circuit = calculator.circuit();
        const OpenedConductors &opened = circuit.opened;
        const int shape = (circuit.three_wire ? 1 : 0) | (circuit.ideal_line ? 2 : 0) |
                          (circuit[ConsumerId::A].star ? 4 : 0) |
                          (circuit[ConsumerId::B].star ? 8 : 0) | (circuit.display_polar ? 16 : 0) |
                          (calculator.show_potentials() ? 32 : 0) |
                          (opened.L1 || opened.L2 || opened.L3 ? 64 : 0) | (opened.N ? 128 : 0);
        const bool must_be_finite =
            circuit.both_entered() && test::inputs_inside_ranges(circuit, calculator.sessions());
        RecordingCanvas painted;
        test::TeeCanvas tee(canvas, painted);
        RecalculationResult result = calculator.recalculate(&tee);
        tee.finish();

        if (must_be_finite) {
            ++checked_recalculations_;
            shapes_.set(static_cast<std::size_t>(shape));
            const std::vector<std::string> bad =
                test::non_finite_shown_results(circuit, calculator.solution());
            if (!bad.empty())
                fail("a recalculation with both consumers entered inside the ranges left " +
                     bad.front() + " (and " + std::to_string(bad.size() - 1) + " more) not finite");
            for (const CanvasOp &op : painted.ops())
                if (op.kind == CanvasOp::Kind::text && test::spells_non_number(op.text))
                    fail("the report shows \"" + op.text + "\"");
        }
        last_recalculation_ = {painted.ops(), result.table_lines, form_->observation.results_wipes};
        return result;
    }

    void on_message()
    {
        ++messages_;
        const test::RecordedMessage message = recorder_.messages.back();
        if (recorder_.messages.size() > 1000)
            recorder_.messages.clear();
        check_message(message);
        if (real_messages_)
            show_real_box(message);
    }

    // Runs `open_modal`, which shows a modal dialog and returns when it is closed,
    // and answers the dialog by `key` once it has become the active window. Empty
    // when that closed it, else what went wrong.
    std::string answer_modal_by_key(Qt::Key key, const std::function<void()> &open_modal)
    {
        guard_.reset();
        bool pressed = false;
        bool forced = false;
        int ticks = 0;
        QTimer answer;
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, &answer, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!pressed) {
                // On a busy machine the dialog takes a few ticks to become active.
                if (!modal || (!modal->isActiveWindow() && ++ticks < 200))
                    return;
                QWidget *focus = modal->focusWidget();
                QTest::keyClick(focus ? focus : modal, key);
                pressed = true;
                ticks = 0;
                return;
            }
            // About a second for the key to close it.
            if (modal && ++ticks > 100) {
                forced = true;
                modal->close();
            }
        });
        answer.start();
        open_modal();
        answer.stop();
        guard_.emplace();
        if (!pressed)
            return "no dialog opened";
        return forced ? "the dialog did not close on the key" : "";
    }

    // Shows `message` in the real message box, as the program does without the
    // recorder.
    void show_real_box(const test::RecordedMessage &message)
    {
        ++real_boxes_;
        const bool by_return = real_key_ == Qt::Key_Return;
        log(std::string("  the message in a real box, answered by ") +
            (by_return ? "Return" : "Escape"));
        const std::string problem = answer_modal_by_key(
            real_key_, [&message] { show_message_box(message.kind, message.text); });
        if (!problem.empty())
            fail("the message box \"" + message.text + "\" answered by " +
                 (by_return ? "Return" : "Escape") + ": " + problem);
    }

    void check_message(const test::RecordedMessage &message)
    {
        const bool refusal =
            message.kind == MessageKind::error && message.text.starts_with("Ihre Eingabe");
        if (!refusal) {
            plausibility_messages_ += message.kind == MessageKind::error ? 1 : 0;
            return;
        }
        ++refusals_;
        if (commits_.empty()) {
            fail("a refusal outside any commit: " + message.text);
            return;
        }
        const Commit &commit = commits_.back();
        const std::string circuit_change = first_difference(commit.circuit, &form_->circuit());
        if (!circuit_change.empty())
            fail("the refused commit of " + commit.field + " changed the circuit, " +
                 circuit_change);
        const std::string session_change = first_difference(commit.sessions, &form_->sessions());
        if (!session_change.empty())
            fail("the refused commit of " + commit.field + " changed the entry sessions, " +
                 session_change);
        if (form_->edit(commit.field).text() != commit.text)
            fail("the refused text of " + commit.field + " was not kept");
        if (surely_number_ && commit.field == *surely_number_field_ &&
            QString::fromStdString(commit.text) == *surely_number_)
            fail("a number inside the bounds of " + commit.field + " was refused: " + message.text);
    }

    [[nodiscard]] bool reachable(QWidget &widget, QPoint at) const
    {
        if (!widget.isVisible() || !widget.isEnabled())
            return false;
        const QWidget *hit = form_->childAt(widget.mapTo(form_, at));
        return hit && (hit == &widget || widget.isAncestorOf(hit));
    }

    static QPoint edit_point() { return {5, 8}; }
    static QPoint box_point(const QWidget &w) { return {7, w.height() / 2}; }
    static QPoint centre(const QWidget &w) { return {w.width() / 2, w.height() / 2}; }

    template <class T, class Point>
    T *reachable_one(test::Random &random, const QList<T *> &all, Point point)
    {
        std::vector<T *> candidates;
        for (T *w : all)
            if (reachable(*w, point(*w)))
                candidates.push_back(w);
        return candidates.empty() ? nullptr : random.pick(candidates);
    }

    void click(QWidget &widget, QPoint at)
    {
        QTest::mouseClick(&widget, Qt::LeftButton, {}, at);
        settle();
    }

    // One click on something a person can reach: a radio item, a check box, a button
    // or an edit field. Returns false when nothing of the chosen sort is reachable.
    bool click_something(test::Random &random, std::string &what)
    {
        switch (random.below(10)) {
        case 0:
        case 1:
        case 2: {
            std::vector<QRadioButton *> items;
            for (RadioGroup *group : groups_)
                for (int i = 0; i < group->count(); ++i)
                    if (reachable(group->button(i), box_point(group->button(i))))
                        items.push_back(&group->button(i));
            if (items.empty())
                return false;
            QRadioButton *item = random.pick(items);
            what = "pick " + name_of(item);
            log(what);
            click(*item, box_point(*item));
            return true;
        }
        case 3: {
            CheckBox *box = reachable_one(random, boxes_, box_point);
            if (!box)
                return false;
            what = "click " + name_of(box);
            log(what);
            click(*box, box_point(*box));
            return true;
        }
        case 4:
        case 5:
        case 6:
        case 7: {
            Button *button = reachable_one(random, buttons_, centre);
            if (!button)
                return false;
            what = "click " + name_of(button);
            log(what);
            click(*button, centre(*button));
            return true;
        }
        default: {
            Edit *edit =
                reachable_one(random, edits_, [](const QWidget &) { return edit_point(); });
            if (!edit)
                return false;
            what = "click into " + name_of(edit);
            log(what);
            click(*edit, edit_point());
            return true;
        }
        }
    }

    // Key by key; QTest spells only ASCII, so other characters arrive as key events
    // that carry just their text, as from a keyboard layout that has them.
    static void type_keys(Edit &field, const QString &text)
    {
        for (const QChar c : text) {
            if (c.unicode() >= 0x20 && c.unicode() < 0x7f)
                QTest::keyClick(&field, static_cast<char>(c.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, &field, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
        }
    }

    void type_into_a_field(test::Random &random)
    {
        Edit *target = reachable_one(random, edits_, [](const QWidget &) { return edit_point(); });
        if (!target)
            return;
        log("click into " + name_of(target));
        click(*target, edit_point());
        auto *typing = dynamic_cast<Edit *>(QApplication::focusWidget());
        if (!typing || !typing->isVisible()) {
            log("  focus on " + name_of(QApplication::focusWidget()) + ", nothing typed");
            return;
        }
        const FieldSpec *field_row = find_field(typing->objectName().toStdString());
        if (!field_row) {
            fail("an edit field missing from the field table: " + name_of(typing));
            return;
        }
        const test::TypedText text = test::typed_text(random, *field_row);
        log("  " + std::string(text.paste ? "paste " : "type ") + text.category + " " +
            test::loggable(text.text) + " into " + name_of(typing));
        if (text.surely_number) {
            surely_number_ = text.text;
            surely_number_field_ = typing->objectName().toStdString();
        }
        if (random.percent(25)) {
            // Editing the text on show instead of replacing it.
            const bool at_end = random.percent(70);
            const int erase = static_cast<int>(random.below(5));
            log(std::string("  ") + (at_end ? "End" : "Home") + " and " + std::to_string(erase) +
                (at_end ? " x Backspace" : " x Delete"));
            QTest::keyClick(typing, at_end ? Qt::Key_End : Qt::Key_Home);
            for (int k = 0; k < erase; ++k)
                QTest::keyClick(typing, at_end ? Qt::Key_Backspace : Qt::Key_Delete);
            surely_number_.reset();
        }
        if (text.paste) {
            typing->selectAll();
            typing->insert(text.text);
        } else {
            type_keys(*typing, text.text);
        }
        settle();

        switch (random.below(20)) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
            log("  Enter");
            QTest::keyClick(typing, Qt::Key_Return);
            break;
        case 9:
        case 10:
        case 11:
        case 12:
            log("  Tab");
            QTest::keyClick(typing, Qt::Key_Tab);
            break;
        case 13:
            log("  Shift+Tab");
            QTest::keyClick(typing, Qt::Key_Backtab, Qt::ShiftModifier);
            break;
        default: {
            std::string what;
            if (!click_something(random, what))
                log("  (nothing to click elsewhere)");
            break;
        }
        }
        settle();
        surely_number_.reset();
    }

    void key_on_focus(test::Random &random)
    {
        QWidget *focus = QApplication::focusWidget();
        if (!focus)
            focus = form_;
        static constexpr std::array<std::pair<Qt::Key, const char *>, 9> keys{
            {{Qt::Key_Tab, "Tab"},
             {Qt::Key_Backtab, "Shift+Tab"},
             {Qt::Key_Return, "Enter"},
             {Qt::Key_Space, "Space"},
             {Qt::Key_Up, "Up"},
             {Qt::Key_Down, "Down"},
             {Qt::Key_Left, "Left"},
             {Qt::Key_Right, "Right"},
             {Qt::Key_Escape, "Escape"}}};
        const auto &[key, name] = keys[random.below(keys.size())];
        log(std::string(name) + " on " + name_of(focus));
        QTest::keyClick(focus, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    }

    void act(test::Random &random)
    {
        recalculations_before_ = form_->observation.recalculations;
        // Now and then the messages of an action appear in real message boxes, answered
        // by a key as a person would; the recorder takes the rest (real boxes are slow).
        real_messages_ = random.percent(3);
        real_key_ = random.percent(50) ? Qt::Key_Return : Qt::Key_Escape;
        const std::size_t choice = random.below(1000);
        if (choice < 380) {
            type_into_a_field(random);
        } else if (choice < 780) {
            std::string what;
            if (!click_something(random, what))
                log("(nothing of that sort to click)");
        } else if (choice < 850) {
            key_on_focus(random);
        } else {
            use_the_window(random, choice - 850);
        }
        real_messages_ = false;
    }

    // The menu bar and what it opens: 150 slots.
    void use_the_window(test::Random &random, std::size_t slot)
    {
        if (slot < 30) {
            const std::size_t n = 1 + random.below(3);
            for (std::size_t k = 0; k < n && press_undo(random); ++k) {
            }
        } else if (slot < 50) {
            const std::size_t n = 1 + random.below(3);
            for (std::size_t k = 0; k < n && press_redo(random); ++k) {
            }
        } else if (slot < 75) {
            undo_then_redo(random);
        } else if (slot < 85) {
            start_new(random);
        } else if (slot < 100) {
            open_chosen_file(random);
        } else if (slot < 105) {
            open_recent_file(random);
        } else if (slot < 117) {
            save(random, false);
        } else if (slot < 125) {
            save(random, true);
        } else if (slot < 134) {
            export_report(random);
        } else if (slot < 142) {
            use_phasor_window(random);
        } else if (slot < 147) {
            copy_report(random);
        } else if (slot < 149) {
            quit(random);
        } else {
            about();
        }
    }

    // Chooses the menu entry `name` as a person would: mostly by its key on the
    // focus, now and then from the menu. Inside an edit field the keys of undo, redo
    // and copy belong to the field, so there only the menu reaches the window's action.
    void choose(test::Random &random, const char *name)
    {
        QAction &entry = window_->action(QString::fromLatin1(name));
        QWidget *focus = QApplication::focusWidget();
        if (!focus || focus->window() != window_.get())
            focus = window_.get();
        const std::string_view action_name(name);
        const bool field_keys = action_name == "action_undo" || action_name == "action_redo" ||
                                action_name == "action_copy_report";
        const QList<QKeySequence> keys = entry.shortcuts();
        if (keys.isEmpty() || (field_keys && qobject_cast<QLineEdit *>(focus)) ||
            random.percent(15)) {
            log(std::string("menu ") + name);
            entry.trigger();
            return;
        }
        const QKeySequence &key =
            keys[static_cast<qsizetype>(random.below(static_cast<std::size_t>(keys.size())))];
        const std::string key_name = key.toString().toStdString();
        log(key_name + " (" + name + ") on " + name_of(focus));
        ++menu_keys_;
        const bool enabled = entry.isEnabled();
        const int before = triggered_[entry.objectName()];
        QTest::keySequence(focus, key);
        if (enabled && triggered_[entry.objectName()] == before)
            fail(key_name + " on " + name_of(focus) + " did not reach " + name);
    }

    // The circuit file and the canvas pixels before an undo, and the size of the redo
    // side right after it: the redo that brings the size back redoes that step.
    struct BeforeUndo {
        std::string circuit;
        QImage canvas;
        std::size_t redo_count = 0;
    };

    bool press_undo(test::Random &random)
    {
        const UndoHistory<WindowState> &history = form_->history();
        const std::size_t undo_before = history.undo_count();
        const std::size_t redo_before = history.redo_count();
        BeforeUndo seen{write_circuit(form_->calculator()), form_->qt_canvas().image(),
                        redo_before + 1};
        choose(random, "action_undo");
        settle();
        if (history.undo_count() + 1 != undo_before || history.redo_count() != redo_before + 1)
            return false;
        ++undos_;
        before_undo_.push_back(std::move(seen));
        if (before_undo_.size() > 8)
            before_undo_.erase(before_undo_.begin());
        return true;
    }

    bool press_redo(test::Random &random)
    {
        const UndoHistory<WindowState> &history = form_->history();
        const std::size_t undo_before = history.undo_count();
        const std::size_t redo_before = history.redo_count();
        const std::string step = history.redo_name();
        choose(random, "action_redo");
        settle();
        if (history.undo_count() != undo_before + 1 || history.redo_count() + 1 != redo_before) {
            before_undo_.clear();
            return false;
        }
        ++redos_;
        if (before_undo_.empty() || before_undo_.back().redo_count != redo_before) {
            before_undo_.clear();
            return true;
        }
        const BeforeUndo seen = std::move(before_undo_.back());
        before_undo_.pop_back();
        ++undo_redo_comparisons_;
        const std::string circuit = write_circuit(form_->calculator());
        if (circuit != seen.circuit)
            fail("undo and redo of \"" + step + "\" left another circuit than before the undo: " +
                 test::line_difference(seen.circuit, circuit));
        else if (form_->qt_canvas().image() != seen.canvas)
            fail("undo and redo of \"" + step +
                 "\" left other canvas pixels than before the undo: " +
                 test::pixel_difference(seen.canvas, form_->qt_canvas().image()));
        return true;
    }

    void undo_then_redo(test::Random &random)
    {
        const std::size_t n = 1 + random.below(4);
        log(std::to_string(n) + " x undo, then as many redos");
        std::size_t undone = 0;
        while (undone < n && press_undo(random))
            ++undone;
        for (std::size_t k = 0; k < undone && press_redo(random); ++k) {
        }
    }

    // What tells afterwards how the save question and the file dialog of an action went.
    struct Before {
        std::size_t asked = 0;   // save questions so far
        std::size_t dialogs = 0; // file dialogs so far
        long refusals = 0;
        long commits = 0;
        long messages = 0;
        std::string circuit;
        QString path; // the file the window names
    };

    static const char *choice_name(SaveChoice choice)
    {
        switch (choice) {
        case SaveChoice::save:
            return "save";
        case SaveChoice::discard:
            return "discard";
        case SaveChoice::cancel:
            return "cancel";
        }
        return "?";
    }

    // A file name from the dialog: a few circuits, one without suffix, one with
    // umlauts and a blank, a file that is no circuit, a picture, a folder, a name in a
    // folder that does not exist; now and then the dialog is cancelled.
    QString circuit_answer(test::Random &random) const
    {
        static const std::vector<QString> names{
            QStringLiteral("a.json"),      QStringLiteral("b.json"),
            QStringLiteral("Schaltung"),   QStringLiteral("ä ö.json"),
            QStringLiteral("kaputt.json"), QStringLiteral("bild.png"),
            QStringLiteral("ordner.json"), QStringLiteral("fehlt/c.json")};
        if (random.percent(15))
            return {};
        return folder_.filePath(random.pick(names));
    }

    // Sets the answers of this action's save question and file dialog.
    Before before_action(test::Random &random)
    {
        static constexpr std::array<SaveChoice, 3> choices{SaveChoice::save, SaveChoice::discard,
                                                           SaveChoice::cancel};
        answers_.save_choice = choices[random.below(choices.size())];
        answers_.file = circuit_answer(random);
        log(std::string("  answers ready: ") + choice_name(answers_.save_choice) + ", file " +
            test::loggable(QFileInfo(answers_.file).fileName()));
        return {answers_.asked.size(),
                answers_.kinds.size(),
                refusals_,
                commits_seen_,
                messages_,
                write_circuit(form_->calculator()),
                window_->file_path()};
    }

    [[nodiscard]] bool asked_for(const Before &b, FileDialogKind kind) const
    {
        for (std::size_t k = b.dialogs; k < answers_.kinds.size(); ++k)
            if (answers_.kinds[k] == kind)
                return true;
        return false;
    }

    // Checks a save that an action attempted and returns whether it had to succeed:
    // a file name given (asked for when `asks_name`), its folder there, no refused
    // text. The file must then read back to `expected` (when known), and after a save
    // of its own (`direct`) the window names the file and its title has no "*".
    bool check_save(const Before &b, bool asks_name, const std::optional<std::string> &expected,
                    bool direct)
    {
        if (refusals_ > b.refusals) {
            log("  the typed text was refused: nothing saved");
            return false;
        }
        QString target = b.path;
        if (asks_name) {
            if (!asked_for(b, FileDialogKind::save)) {
                fail("saving under a new name asked for no name");
                return false;
            }
            if (answers_.file.isEmpty())
                return false;
            target = answers_.file;
            if (QFileInfo(target).suffix().isEmpty())
                target += QStringLiteral(".json");
        }
        const QFileInfo info(target);
        if (!info.absoluteDir().exists() || info.isDir()) {
            if (messages_ == b.messages)
                fail("the save into " + target.toStdString() +
                     ", which cannot succeed, said nothing");
            return false;
        }
        ++saves_;
        const QByteArray bytes = test::read_all(target);
        try {
            const std::string read_back = write_circuit(read_circuit(
                std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                start_up_));
            if (expected && read_back != *expected)
                fail("the file just saved reads back to another circuit than the window's: " +
                     test::line_difference(*expected, read_back));
        } catch (const CircuitFileError &error) {
            fail(std::string("the file just saved does not read back: ") + error.what());
        }
        if (direct) {
            if (window_->file_path() != info.absoluteFilePath())
                fail("after saving into " + target.toStdString() + " the window names \"" +
                     window_->file_path().toStdString() + "\"");
            expect_clean_title("a save");
        }
        return true;
    }

    // Whether the question about unsaved changes, if it came, let the action go on; a
    // save chosen there is checked as any save.
    bool went_on(const Before &b)
    {
        if (answers_.asked.size() == b.asked)
            return true;
        log(std::string("  asked to save first: ") + choice_name(answers_.save_choice));
        switch (answers_.save_choice) {
        case SaveChoice::discard:
            return true;
        case SaveChoice::cancel:
            return false;
        case SaveChoice::save:
            break;
        }
        // A text committed on the way may have changed the circuit saved.
        const bool committed = commits_seen_ > b.commits;
        return check_save(b, b.path.isEmpty(),
                          committed ? std::nullopt : std::optional<std::string>(b.circuit), false);
    }

    void expect_clean_title(const std::string &after)
    {
        window_->refresh_title();
        if (!window_->isWindowModified())
            return;
        // Typed text not committed counts as a change: name the fields holding some.
        std::string typed;
        for (const Edit *field : edits_)
            if (field->isModified() && field->isVisible() && !field->isReadOnly())
                typed +=
                    " " + name_of(field) + " (" + test::loggable(field->QLineEdit::text()) + ")";
        fail("the title has a \"*\" right after " + after + "; the focus is on " +
             name_of(QApplication::focusWidget()) +
             "; fields with typed text:" + (typed.empty() ? std::string(" none") : typed));
    }

    void expect_fresh_start(const std::string &after)
    {
        expect_clean_title(after);
        if (form_->history().can_undo() || form_->history().can_redo())
            fail("there are steps to undo or redo right after " + after);
    }

    void save(test::Random &random, bool under_new_name)
    {
        const Before b = before_action(random);
        choose(random, under_new_name ? "action_save_as" : "action_save");
        settle();
        const bool saved = check_save(b, under_new_name || b.path.isEmpty(),
                                      write_circuit(form_->calculator()), true);
        if (!saved && window_->file_path() != b.path)
            fail("a save that did not happen changed the file the window names");
    }

    void start_new(test::Random &random)
    {
        const Before b = before_action(random);
        choose(random, "action_new");
        settle();
        if (!went_on(b))
            return;
        ++news_;
        if (write_circuit(form_->calculator()) != start_up_text_)
            fail("after Neu the window does not hold the start-up circuit");
        if (!window_->file_path().isEmpty())
            fail("after Neu the window still names " + window_->file_path().toStdString());
        expect_fresh_start("Neu");
    }

    // After opening `path` went ahead: the window shows what the file reads to, or,
    // for a file that reads to no circuit, said why.
    void expect_opened(const Before &b, const QString &path)
    {
        std::optional<std::string> expected;
        if (QFileInfo(path).isFile()) {
            const QByteArray bytes = test::read_all(path);
            try {
                expected = write_circuit(read_circuit(
                    std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                    start_up_));
            } catch (const CircuitFileError &) {
            }
        }
        if (!expected) {
            if (messages_ == b.messages)
                fail("opening " + path.toStdString() + ", which holds no circuit, said nothing");
            return;
        }
        ++opens_;
        const std::string shown = write_circuit(form_->calculator());
        if (shown != *expected)
            fail("the window shows another circuit than " + path.toStdString() +
                 " reads to: " + test::line_difference(*expected, shown));
        if (window_->file_path() != QFileInfo(path).absoluteFilePath())
            fail("after opening " + path.toStdString() + " the window names \"" +
                 window_->file_path().toStdString() + "\"");
        expect_fresh_start("opening a file");
    }

    void open_chosen_file(test::Random &random)
    {
        const Before b = before_action(random);
        choose(random, "action_open");
        settle();
        const bool asked = asked_for(b, FileDialogKind::open);
        if (!went_on(b)) {
            if (asked)
                fail("opening went on after the question was cancelled or the save failed");
            return;
        }
        if (!asked) {
            fail("opening asked for no file");
            return;
        }
        if (!answers_.file.isEmpty())
            expect_opened(b, answers_.file);
    }

    void open_recent_file(test::Random &random)
    {
        const QStringList recent = window_->recent_files();
        if (recent.isEmpty()) {
            log("(no file opened recently)");
            return;
        }
        const auto k =
            static_cast<qsizetype>(random.below(static_cast<std::size_t>(recent.size())));
        const Before b = before_action(random);
        log("menu Zuletzt geöffnet " + std::to_string(k + 1) + ": " +
            QFileInfo(recent[k]).fileName().toStdString());
        window_->action(QStringLiteral("action_recent_%1").arg(k + 1)).trigger();
        settle();
        if (went_on(b))
            expect_opened(b, recent[k]);
    }

    void quit(test::Random &random)
    {
        const Before b = before_action(random);
        choose(random, "action_quit");
        settle();
        const bool went = went_on(b);
        if (window_->isVisible() == went)
            fail(went ? "Beenden went ahead, but the window stayed"
                      : "the window closed although Beenden did not go ahead");
        if (!window_->isVisible()) {
            ++quits_;
            closed_ = true;
            log("  the window closed");
        }
    }

    // Exports the report in one of the four formats; an export that can succeed must
    // have written its file.
    void export_report(test::Random &random)
    {
        static constexpr std::array<const char *, 4> formats{"pdf", "png", "svg", "txt"};
        const QString format = QString::fromLatin1(formats[random.below(formats.size())]);
        const bool on_show = form_->results_shown();
        const std::string report = window_->report_text();
        const std::vector<QString> names{QStringLiteral("bild"), QStringLiteral("bild.") + format,
                                         QStringLiteral("a.json"), QStringLiteral("ordner.json"),
                                         QStringLiteral("fehlt/bild.") + format};
        answers_.file = random.percent(15) ? QString() : folder_.filePath(random.pick(names));
        const std::size_t dialogs = answers_.kinds.size();
        const long messages = messages_;
        log("menu Exportieren " + format.toStdString() + ", file " +
            test::loggable(QFileInfo(answers_.file).fileName()));
        window_->action(QStringLiteral("action_export_") + format).trigger();
        settle();
        const bool asked = answers_.kinds.size() > dialogs;
        if (format == QLatin1String("txt") && !on_show) {
            if (asked)
                fail("the text export asked for a file with no report on show");
            if (messages_ == messages)
                fail("the text export with no report on show said nothing");
            return;
        }
        if (!asked) {
            fail("exporting asked for no file");
            return;
        }
        if (answers_.file.isEmpty())
            return;
        QString target = answers_.file;
        if (QFileInfo(target).suffix().isEmpty())
            target += QLatin1Char('.') + format;
        const QFileInfo info(target);
        if (!info.absoluteDir().exists() || info.isDir()) {
            if (messages_ == messages)
                fail("the export into " + target.toStdString() +
                     ", which cannot succeed, said nothing");
            return;
        }
        ++exports_;
        const QByteArray bytes = test::read_all(target);
        bool good = false;
        if (format == QLatin1String("pdf"))
            good = bytes.startsWith("%PDF-");
        else if (format == QLatin1String("png"))
            good = !QImage::fromData(bytes, "PNG").isNull();
        else if (format == QLatin1String("svg"))
            good = bytes.contains("<svg");
        else
            good = bytes == QByteArray::fromStdString(report);
        if (!good)
            fail("the " + format.toStdString() + " export wrote " + std::to_string(bytes.size()) +
                 " bytes into " + target.toStdString() + " that are not what it exports");
    }

    // Shows the phasor window, clicks some of its check boxes, sometimes closes it
    // and goes back to the program window.
    void use_phasor_window(test::Random &random)
    {
        choose(random, "action_phasors");
        settle();
        PhasorWindow *phasors = window_->phasor_window();
        if (!phasors || !phasors->isVisible()) {
            fail("Zeigerdiagramm showed no window");
            return;
        }
        const std::size_t clicks = random.below(4);
        for (std::size_t k = 0; k < clicks; ++k) {
            std::vector<QCheckBox *> boxes;
            for (QCheckBox *box : phasors->findChildren<QCheckBox *>())
                if (box->isVisible() && box->isEnabled())
                    boxes.push_back(box);
            if (boxes.empty())
                break;
            QCheckBox *box = random.pick(boxes);
            const bool was = box->isChecked();
            log("  click phasor box " + box->text().toStdString());
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(7, box->height() / 2));
            settle();
            ++phasor_toggles_;
            if (box->isChecked() == was)
                fail("a click on the phasor box " + box->text().toStdString() + " changed nothing");
        }
        if (random.percent(30)) {
            log("  close the phasor window");
            phasors->close();
        }
        // A person clicks back into the program window.
        log("  back to the program window");
        window_->activateWindow();
        if (!QTest::qWaitForWindowActive(window_.get()))
            fail("the program window did not become active again");
    }

    void copy_report(test::Random &random)
    {
        const long messages = messages_;
        const std::string report = window_->report_text();
        QApplication::clipboard()->setText(QStringLiteral("(vor dem Kopieren)"));
        choose(random, "action_copy_report");
        settle();
        if (report.empty()) {
            if (messages_ == messages)
                fail("copying with no report on show said nothing");
            return;
        }
        ++copies_;
        if (QApplication::clipboard()->text().toStdString() != report)
            fail("after copying, the clipboard does not hold the report");
    }

    void about()
    {
        const bool by_return = real_key_ == Qt::Key_Return;
        log(std::string("menu Über Kallistor, answered by ") + (by_return ? "Return" : "Escape"));
        const std::string problem = answer_modal_by_key(
            real_key_, [this] { window_->action(QStringLiteral("action_about")).trigger(); });
        if (!problem.empty())
            fail("the about box: " + problem);
    }

    // The window as it shows after an action, one block of lines, for comparing
    // builds (the temporary folder written as <folder>).
    void record_state()
    {
        if (!record_ || closed_ || !window_)
            return;
        const QString folder = folder_.path();
        const auto plain = [&folder](QString text) {
            return text.replace(folder, QStringLiteral("<folder>"))
                .replace(QLatin1Char('\n'), QStringLiteral("\\n"))
                .toStdString();
        };
        std::ostream &out = *record_;
        out << "#" << action_ << ' ' << (log_.empty() ? std::string() : log_.back()) << '\n';
        out << "title " << plain(window_->windowTitle()) << '\n';
        out << "focus " << name_of(QApplication::focusWidget()) << '\n';
        for (const QWidget *control : form_->findChildren<QWidget *>()) {
            const auto *box = qobject_cast<const QAbstractButton *>(control);
            if (control->objectName().isEmpty() && !box)
                continue;
            out << name_of(control) << ' ' << (control->isVisibleTo(form_) ? 'v' : '-')
                << (control->isEnabled() ? 'e' : '-');
            if (const auto *line = qobject_cast<const QLineEdit *>(control))
                out << " \"" << plain(line->text()) << "\" " << line->cursorPosition()
                    << (line->isModified() ? " m" : "");
            else if (box)
                out << " \"" << plain(box->text()) << "\"" << (box->isChecked() ? " x" : "");
            else if (const auto *label = qobject_cast<const QLabel *>(control))
                out << " \"" << plain(label->text()) << "\"";
            out << '\n';
        }
        const QImage pixels = form_->grab().toImage();
        out << "pixels "
            << QCryptographicHash::hash(
                   QByteArrayView(pixels.constBits(), pixels.sizeInBytes()),
                   QCryptographicHash::Md5)
                   .toHex()
                   .toStdString()
            << '\n';
    }

    void check_after_action()
    {
        if (failed_ || closed_)
            return;
        // A real dialog closes; on a desktop the window manager then activates the
        // program window again, which the offscreen platform leaves to the test.
        if (!window_->isActiveWindow()) {
            log("  (the program window activated again)");
            window_->activateWindow();
            if (!QTest::qWaitForWindowActive(window_.get()))
                fail("the program window did not become active again");
        }
        if (form_->history().redo_count() == 0)
            before_undo_.clear();
        if (const PhasorWindow *phasors = window_->phasor_window();
            phasors && phasors->isVisible() && phasors->has_results() != form_->results_shown())
            fail(std::string("the phasor window ") +
                 (phasors->has_results() ? "shows results while the report is wiped"
                                         : "shows no results while the report is on show"));
        const Solution &solution = form_->solution();
        if (solution.node_potential[0].re != 0 || solution.node_potential[0].im != 0)
            fail("node 0 left the reference potential");
        if (form_->circuit().opened != form_->opened_conductors())
            fail("the circuit's opened conductors are not those the check boxes show");

        QWidget *focus = QApplication::focusWidget();
        if (focus && form_->isAncestorOf(focus) && !focus->isVisible())
            fail("the focus rests in " + name_of(focus) + ", which is not on show");
        else if (const QWidget *over = focus && form_->isAncestorOf(focus)
                                           ? test::widget_over(*form_, *focus)
                                           : nullptr)
            fail("the focus rests in " + name_of(focus) + ", which " + name_of(over) + " covers");

        const bool recalculated = form_->observation.recalculations > recalculations_before_;
        if (!recalculated || last_recalculation_.wipes_before != form_->observation.results_wipes)
            return;
        // While a consumer is being entered the circuit holds its entry in progress
        // (input kind 1 types straight into the impedances), and a report on show
        // still describes the circuit of the last calculation: a new start of an
        // entry leaves the report as it is, and the node-table buttons recalculate
        // whatever the consumers' state.
        if (!form_->circuit().both_entered()) {
            ++skipped_comparisons_;
            return;
        }
        ++comparisons_;
        // The copy starts from the window's last solution, as the window's next
        // recalculation would.
        Calculator copy = form_->calculator();
        RecordingCanvas fresh;
        const RecalculationResult result = copy.recalculate(&fresh);
        const std::string difference =
            test::drawing_difference(last_recalculation_.ops, fresh.ops());
        if (!difference.empty())
            fail("the window's last recalculation painted another picture than a fresh "
                 "recalculation of the circuit it left:\n    " +
                 difference);
        if (result.table_lines != last_recalculation_.table)
            fail("the node table of the last recalculation differs from a fresh one");
        if (last_recalculation_.table && form_->panel("P_pot").isVisible()) {
            const ListBox &table = form_->list_box("LB_pot");
            for (int i = 0; i < table.line_count(); ++i)
                if (i >= static_cast<int>(last_recalculation_.table->size()) ||
                    table.line(i) != (*last_recalculation_.table)[static_cast<std::size_t>(i)])
                    fail("the node table on show is not that of the last recalculation");
        }
    }

    QTemporaryDir folder_;
    std::unique_ptr<QSettings> settings_;
    const Calculator start_up_ = start_up_calculator();
    const std::string start_up_text_ = write_circuit(start_up_);
    test::MessageRecorder recorder_;
    // Put aside while a real dialog is answered by a key.
    std::optional<test::ModalDialogGuard> guard_{std::in_place};
    test::DialogAnswers answers_;
    std::unique_ptr<MainWindow> window_;
    TForm1 *form_ = nullptr;
    QList<Edit *> edits_;
    QList<RadioGroup *> groups_;
    QList<CheckBox *> boxes_;
    QList<Button *> buttons_;

    std::uint64_t seed_ = 0;
    int action_ = 0;
    bool failed_ = false;
    std::deque<std::string> log_;
    std::vector<Commit> commits_;
    LastRecalculation last_recalculation_;
    int recalculations_before_ = 0;
    std::optional<QString> surely_number_;
    std::optional<std::string> surely_number_field_;

    const bool trace_ = environment_number("KALLISTOR_RANDOM_TRACE").value_or(0) != 0;
    std::unique_ptr<std::ofstream> record_ =
        std::getenv("KALLISTOR_RANDOM_RECORD")
            ? std::make_unique<std::ofstream>(std::getenv("KALLISTOR_RANDOM_RECORD"),
                                              std::ios::app)
            : nullptr;
    bool closed_ = false;        // Beenden closed the window: the episode ends
    bool real_messages_ = false; // this action's messages go to real message boxes
    Qt::Key real_key_ = Qt::Key_Return;
    std::map<QString, int> triggered_; // by action name
    std::vector<BeforeUndo> before_undo_;

    int windows_ = 0;
    long menu_keys_ = 0;
    long saves_ = 0;
    long opens_ = 0;
    long news_ = 0;
    long undos_ = 0;
    long redos_ = 0;
    long undo_redo_comparisons_ = 0;
    long exports_ = 0;
    long phasor_toggles_ = 0;
    long copies_ = 0;
    long quits_ = 0;
    long real_boxes_ = 0;
    long recalculations_ = 0;
    long comparisons_ = 0;
    long commits_seen_ = 0;
    long refusals_ = 0;
    long messages_ = 0;
    long skipped_comparisons_ = 0;
    long checked_recalculations_ = 0;
    long plausibility_messages_ = 0;
    std::bitset<256> shapes_; // circuit shapes recalculated with both consumers entered
};

TEST_F(RandomUse, FixedSeed)
{
    run(fixed_seed, action_count());
}

TEST_F(RandomUse, SeedFromTheEnvironment)
{
    const auto seed = environment_number("KALLISTOR_RANDOM_SEED");
    if (!seed)
        GTEST_SKIP() << "KALLISTOR_RANDOM_SEED is not set";
    run(*seed, action_count());
}

// Findings of the random runs, each as the short sequence that shows it.
class RandomUseFinding : public test::StartedWindow {
protected:
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    void pick(const char *group, int item)
    {
        QRadioButton &button = form->radio_group(group).button(item);
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(7, button.height() / 2));
        settle();
    }

    void type(const char *field, const char *text, Qt::Key key)
    {
        Edit &edit = form->edit(field);
        QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(5, 8));
        settle();
        QTest::keyClicks(&edit, text);
        QTest::keyClick(&edit, key);
        settle();
    }

    [[nodiscard]] std::string focus_name() const { return name_of(QApplication::focusWidget()); }
};

// Seed 20190417, action #237: a refused text in a line-impedance field takes the
// focus back after the click that hides the field (the ideal line hides the whole
// panel, three conductors the neutral's fields); the focus must not end in the
// hidden field, where every key would go unseen.
TEST_F(RandomUseFinding, RefusedLineFieldHiddenByTheLineSettingsLetsTheFocusGo)
{
    struct Case {
        const char *field;
        const char *group;
        int item;
    };
    for (const Case &t : {Case{"E_zl2im", "RG_ltg_imp", 0}, Case{"E_znim", "RG_ltg34", 0},
                          Case{"E_znre", "RG_ltg34", 0}}) {
        pick("RG_ltg34", 1);
        pick("RG_ltg_imp", 1);
        recorder.messages.clear();
        type(t.field, "abc", Qt::Key_Return);
        ASSERT_EQ(focus_name(), t.field);
        ASSERT_EQ(recorder.messages.size(), 1U);

        pick(t.group, t.item);
        EXPECT_FALSE(form->edit(t.field).isVisible()) << t.field;
        ASSERT_NE(QApplication::focusWidget(), nullptr) << t.field;
        EXPECT_TRUE(QApplication::focusWidget()->isVisible()) << t.field << ": " << focus_name();
        EXPECT_EQ(recorder.messages.size(), 2U) << "the click refuses once, nothing more";
    }
}

} // namespace
} // namespace kallistor
