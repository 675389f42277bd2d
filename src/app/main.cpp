#include "toolkit/application.h"
#include "window/form1.h"
#include "window/screen_fit.h"

#include <QApplication>
#include <QScreen>

#include <memory>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    kallistor::set_up_toolkit();
    auto form = std::make_unique<kallistor::TForm1>();
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(), form->size());
    const std::unique_ptr<QWidget> window =
        kallistor::main_window(std::move(form), available.size());
    kallistor::show_main_window(*window);
    return QApplication::exec();
}
