#pragma once

#include <functional>
#include <string_view>

class QMessageBox;

namespace kallistor {

enum class MessageKind {
    information, // caption "Informationen"
    error,       // caption "Fehler"
};

// Shows a modal message with one OK button and returns when it is closed. Texts are
// UTF-8; a carriage return starts a new line.
void show_message(MessageKind kind, std::string_view text);

// Where show_message goes: the message box below unless a hook is installed. Tests
// install a recorder so that no dialog ever blocks them.
using MessageHook = std::function<void(MessageKind kind, std::string_view text)>;

// Installs `hook` (an empty hook restores the message box) and returns the previous one.
MessageHook set_message_hook(MessageHook hook);

// The real dialog: a QMessageBox run with exec().
void show_message_box(MessageKind kind, std::string_view text);

// Gives the OK button of `box` its mnemonic (Alt+O), as every button of a dialog has one.
void mark_ok_button(QMessageBox &box);

} // namespace kallistor
