#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowTitle("Korvelle");
    w.resize(999, 678);
    w.show();
    return app.exec();
}
