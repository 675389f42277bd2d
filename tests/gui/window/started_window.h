#pragma once

#include "gui_test_support.h"
#include "window/form1.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace kallistor::test {

// The window after start-up, shown and active, with a recorder instead of dialogs;
// the start-up message is dropped. An unexpected modal dialog fails the test.
class StartedWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm1>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        recorder.messages.clear();
    }

    MessageRecorder recorder;
    ModalDialogGuard guard;
    std::unique_ptr<TForm1> form;
};

} // namespace kallistor::test
