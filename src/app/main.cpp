#include "toolkit/application.h"
#include "window/form1.h"
#include "window/main_window.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>
#include <QScreen>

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
    parser.setApplicationDescription(QStringLiteral(
        "Kallistor: Dreiphasennetz 230 V / 400 V, 50 Hz, mit zwei Verbrauchern"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("DATEI"),
                                 QStringLiteral("Eine Schaltung (JSON), die geöffnet wird."),
                                 QStringLiteral("[DATEI]"));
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
        QCommandLineParser parser;
        set_up(parser);
        parser.process(terminal); // ends the program
    }

    QApplication application(argc, argv);
    name_application();
    // The window speaks German; Qt's own dialogs (files, printing) should as well.
    QTranslator qt_texts;
    if (qt_texts.load(QStringLiteral("qtbase_de"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qt_texts);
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
