// The baseline for the start-up figure: a bare Qt program that shows an empty main window.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare Qt window"));
    window.resize(870, 640);
    window.show();
    return QApplication::exec();
}
