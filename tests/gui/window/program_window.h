#pragma once

#include "gui_test_support.h"
#include "toolkit/controls.h"
#include "window/form1.h"
#include "window/main_window.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace kallistor::test {

// Everything a person sees of the named controls on show: enabled or not, texts,
// selections, check marks and colours, list lines, and where each control sits.
inline std::map<std::string, std::string> visible_state(const TForm1 &form)
{
    std::map<std::string, std::string> state;
    for (const QWidget *widget : form.findChildren<QWidget *>()) {
        if (widget->objectName().isEmpty() || !widget->isVisibleTo(&form))
            continue;
        std::string value = widget->isEnabled() ? "on" : "off";
        if (const auto *edit = qobject_cast<const QLineEdit *>(widget)) {
            value.append(" text=").append(edit->text().toStdString());
        } else if (const auto *group = dynamic_cast<const RadioGroup *>(widget)) {
            value.append(" item=").append(std::to_string(group->item_index()));
        } else if (const auto *box = dynamic_cast<const CheckBox *>(widget)) {
            value.append(box->checked() ? " checked" : " unchecked");
            value.append(" green=").append(std::to_string(color_of(*box).g));
        } else if (const auto *label = dynamic_cast<const Label *>(widget)) {
            value.append(" text=").append(label->text());
        } else if (const auto *list = dynamic_cast<const ListBox *>(widget)) {
            for (int k = 0; k < list->line_count(); ++k)
                value.append(1, '\n').append(list->line(k));
        }
        value.append(" at ").append(std::to_string(widget->x())).append(",").append(
            std::to_string(widget->y()));
        state[widget->objectName().toStdString()] = value;
    }
    return state;
}

// The program window shown and active, with settings of its own in a temporary
// folder, a recorder instead of message boxes and answers instead of the save
// question and the file dialog; an unexpected modal dialog fails the test.
class ProgramWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        settings = std::make_unique<QSettings>(folder.filePath("settings.ini"), QSettings::IniFormat);
        window = open_window();
    }

    // Another window on the same settings (the start-up message dropped).
    std::unique_ptr<MainWindow> open_window()
    {
        auto opened = std::make_unique<MainWindow>(std::make_unique<TForm1>(), QSize(1600, 1000),
                                                   settings.get());
        opened->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(opened.get()));
        recorder.messages.clear();
        return opened;
    }

    [[nodiscard]] TForm1 &form() const { return window->form(); }
    [[nodiscard]] QString path(const char *name) const { return folder.filePath(name); }

    MessageRecorder recorder;
    ModalDialogGuard guard;
    DialogAnswers answers;
    QTemporaryDir folder;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<MainWindow> window;
};

} // namespace kallistor::test
