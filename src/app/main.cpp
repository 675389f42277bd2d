#include "window/form1.h"
#include "toolkit/application.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    kallistor::set_up_toolkit();
    kallistor::TForm1 form;
    form.show();
    return QApplication::exec();
}
