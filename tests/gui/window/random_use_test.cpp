#include "gui_test_support.h"
#include "random_use_support.h"
#include "started_window.h"

#include "calculator.h"
#include "entry/entry_fields.h"
#include "painting/recording_canvas.h"
#include "toolkit/controls.h"
#include "window/form1.h"

#include <QApplication>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <bitset>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The window driven by random user actions. After every action:
// - node 0 stays the reference (potential exactly 0);
// - the focus never rests in a control that is not on show;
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
//   describe the circuit the action left behind.
//
// KALLISTOR_RANDOM_SEED picks another seed, KALLISTOR_RANDOM_ACTIONS the number of
// actions. A failure prints the seed and the tail of the action log; the same seed
// and action count replay the same run.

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
    // Runs `actions` random actions from `seed`, in episodes that each start a new window.
    void run(std::uint64_t seed, int actions)
    {
        seed_ = seed;
        test::Random random(seed);
        const auto start = std::chrono::steady_clock::now();
        while (action_ < actions && !failed_) {
            open_window();
            const int episode_end = action_ + 50 + static_cast<int>(random.below(550));
            log("--- new window");
            while (action_ < std::min(actions, episode_end) && !failed_) {
                act(random);
                settle();
                check_after_action();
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
                  << " messages, " << skipped_comparisons_
                  << " reports left on show during an entry\n";
        form_.reset();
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

    void log(std::string line)
    {
        std::string entry = "#";
        entry += std::to_string(action_);
        entry += ' ';
        entry += line;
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

    void open_window()
    {
        form_.reset();
        commits_.clear();
        form_ = std::make_unique<TForm1>();
        form_->show();
        if (!QTest::qWaitForWindowActive(form_.get())) {
            fail("the window never became active");
            return;
        }
        ++windows_;
        edits_ = form_->findChildren<Edit *>();
        groups_ = form_->findChildren<RadioGroup *>();
        boxes_ = form_->findChildren<CheckBox *>();
        buttons_ = form_->findChildren<Button *>();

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
        const QWidget *hit = form_->childAt(widget.mapTo(form_.get(), at));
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
            focus = form_.get();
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
        const std::size_t choice = random.below(100);
        if (choice < 45) {
            type_into_a_field(random);
        } else if (choice < 92) {
            std::string what;
            if (!click_something(random, what))
                log("(nothing of that sort to click)");
        } else {
            key_on_focus(random);
        }
    }

    void check_after_action()
    {
        if (failed_)
            return;
        const Solution &solution = form_->solution();
        if (solution.node_potential[0].re != 0 || solution.node_potential[0].im != 0)
            fail("node 0 left the reference potential");
        if (form_->circuit().opened != form_->opened_conductors())
            fail("the circuit's opened conductors are not those the check boxes show");

        QWidget *focus = QApplication::focusWidget();
        if (focus && form_->isAncestorOf(focus) && !focus->isVisible())
            fail("the focus rests in " + name_of(focus) + ", which is not on show");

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

    test::MessageRecorder recorder_;
    test::ModalDialogGuard guard_;
    std::unique_ptr<TForm1> form_;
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

    int windows_ = 0;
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
