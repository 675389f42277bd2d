#include "language/language.h"
#include "toolkit/application.h"
#include "window/form1.h"
#include "window/language_choice.h"
#include "window/main_window.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QIcon>
#include <QScreen>
#include <QSettings>

#include <cstring>
#include <memory>

namespace {

void name_application()
{
    QCoreApplication::setApplicationName(QStringLiteral("kallistor"));
    QCoreApplication::setOrganizationName(QStringLiteral("Kallistor"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KALLISTOR_VERSION));
}

void set_up(QCommandLineParser &parser)
{
    using kallistor::i18n;
    parser.setApplicationDescription(QString::fromUtf8(
        i18n("Kallistor: Dreiphasennetz 230 V / 400 V, 50 Hz, mit zwei Verbrauchern")));
    parser.addHelpOption();
    parser.addVersionOption();
    // TRANSLATORS: the name of the file argument in the usage line, in capitals.
    const QString file = QString::fromUtf8(i18n("DATEI"));
    parser.addPositionalArgument(
        file, QString::fromUtf8(i18n("Eine Schaltung (JSON), die geöffnet wird.")),
        QLatin1Char('[') + file + QLatin1Char(']'));
}

// The language the user chose in the window (remembered), else the environment's.
kallistor::Language chosen_language()
{
    const QSettings settings;
    return kallistor::language_of(kallistor::remembered_language(settings));
}

// Help and version are answered on the terminal, without a display. Everything else
// goes to the application, which also takes Qt's own options (-platform, -style ...).
bool answers_on_terminal(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        for (const char *option : {"-h", "--help", "-?", "--help-all", "-v", "--version"})
            if (std::strcmp(argv[i], option) == 0)
                return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    if (answers_on_terminal(argc, argv)) {
        const QCoreApplication terminal(argc, argv);
        name_application();
        // Qt's own lines of the help (usage, options) in German too, where it is German.
        kallistor::apply_language(chosen_language());
        QCommandLineParser parser;
        set_up(parser);
        parser.process(terminal); // ends the program
    }

    QApplication application(argc, argv);
    name_application();
    // Before any text is made: the window's language, and Qt's own dialogs (files,
    // printing) in German when the window speaks German.
    kallistor::apply_language(chosen_language());
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.kallistor.Kallistor"));
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1x%1/kallistor.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    QCommandLineParser parser;
    set_up(parser);
    parser.process(application);
    if (parser.positionalArguments().size() > 1)
        parser.showHelp(2);

    kallistor::set_up_toolkit();
    // A file given replaces the start-up circuit that the start-up message describes.
    const bool opening = !parser.positionalArguments().isEmpty();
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
    if (opening && !window.open_file(parser.positionalArguments().front()))
        kallistor::TForm1::greet();
    return QApplication::exec();
}
