#include "language/language.h"
#include "toolkit/application.h"
#include "toolkit/message.h"
#include "window/language_choice.h"

#include <QApplication>
#include <QByteArray>

#include <gtest/gtest.h>

#include <string>

int main(int argc, char *argv[])
{
    // Before the application exists: the window tests never need a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    kallistor::set_up_toolkit();
    // The window tests read the window's own German, whatever the locale of the machine
    // running them; the language tests switch to English and back.
    kallistor::apply_language(kallistor::Language::german);
    // A message without a recorder would block on a dialog; fail instead.
    kallistor::set_message_hook([](kallistor::MessageKind, std::string_view text) {
        ADD_FAILURE() << "message shown without a recorder: " << std::string(text);
    });
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
