#include "command_line.h"
#include "language/language.h"
#include "toolkit/application.h"
#include "window/form1.h"
#include "window/language_choice.h"
#include "window/main_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QIcon>
#include <QScreen>
#include <QSettings>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

void name_application()
{
    QCoreApplication::setApplicationName(QStringLiteral("kallistor"));
    QCoreApplication::setOrganizationName(QStringLiteral("Kallistor"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KALLISTOR_VERSION));
}

// The language the user chose in the window (remembered), else the environment's.
kallistor::Language chosen_language()
{
    const QSettings settings;
    return kallistor::language_of(kallistor::remembered_language(settings));
}

std::optional<std::string> environment_variable(const char *name)
{
    const char *value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// Qt's messages while the application starts are held: a start that fails is told in
// one line, and one that succeeds shows them as Qt would have.
struct StartMessage {
    QtMsgType type;
    std::string category;
    QString text;
};
std::vector<StartMessage> held_messages;
QtMessageHandler shown_messages = nullptr;

void hold_start_message(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtFatalMsg) {
        held_messages.push_back({type, context.category ? context.category : "", text});
        return;
    }
    // Qt aborts after a fatal message (no platform plugin could start, for one): the
    // program ends instead, naming the first warning, which says why ("could not
    // connect to display :1").
    QString reason = text;
    const auto warning = std::ranges::find_if(
        held_messages, [](const StartMessage &message) { return message.type >= QtWarningMsg; });
    if (warning != held_messages.end())
        reason = warning->text;
    reason = reason.split(QLatin1Char('\n')).front().trimmed();
    const std::string line =
        "kallistor: " +
        kallistor::fill_in(kallistor::i18n("das Fenster kann nicht starten: %1"),
                           {reason.toStdString()}) +
        "\n";
    kallistor::write_whole(STDERR_FILENO, line);
    std::_Exit(kallistor::window_exit_failure);
}

} // namespace

int main(int argc, char *argv[])
{
    name_application();
    // Help, refusals and the window in one language, chosen before any text is made.
    kallistor::use_language(chosen_language());
    const std::vector<std::string_view> given(argv + std::min(argc, 1), argv + argc);
    const kallistor::WindowCommandLine command_line = kallistor::read_window_command_line(given);
    if (const std::optional<int> status =
            kallistor::answer_without_window(command_line, STDOUT_FILENO, STDERR_FILENO))
        return *status;
    if (const std::string missing = kallistor::missing_display(command_line, environment_variable);
        !missing.empty()) {
        kallistor::write_whole(STDERR_FILENO, "kallistor: " + missing + "\n");
        return kallistor::window_exit_failure;
    }

    // The application is given Qt's options alone, never the file's name.
    std::vector<std::string> toolkit_arguments = command_line.toolkit_arguments;
    std::string program = argc > 0 ? argv[0] : "kallistor";
    std::vector<char *> toolkit_argv{program.data()};
    for (std::string &argument : toolkit_arguments)
        toolkit_argv.push_back(argument.data());
    int toolkit_argc = static_cast<int>(toolkit_argv.size());
    toolkit_argv.push_back(nullptr);
    shown_messages = qInstallMessageHandler(hold_start_message);
    QApplication application(toolkit_argc, toolkit_argv.data());
    qInstallMessageHandler(shown_messages);
    for (const StartMessage &message : held_messages) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
        shown_messages(message.type, context, message.text);
    }
    held_messages.clear();

    // Before any text is made: the window's language, and Qt's own dialogs (files,
    // printing) in German when the window speaks German.
    kallistor::apply_language(chosen_language());
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.kallistor.Kallistor"));
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1x%1/kallistor.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);

    kallistor::set_up_toolkit();
    // A file given replaces the start-up circuit that the start-up message describes.
    const bool opening = command_line.file.has_value();
    auto form = std::make_unique<kallistor::TForm1>(nullptr, !opening);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(), form->size());
    kallistor::MainWindow window(std::move(form), available.size());
    // Maximized, the window manager fits a scroll area, frame and title bar included,
    // into the area for windows.
    if (window.centralWidget() != &window.form())
        window.showMaximized();
    else
        window.show();
    if (opening && !window.open_file(QFile::decodeName(command_line.file->c_str())))
        kallistor::TForm1::greet();
    return QApplication::exec();
}
