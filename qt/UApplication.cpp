#include "UApplication.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

TApplication::TApplication(const QString& exePath)
    : FTitle(TitleFrom(exePath)),
      FDirectory(QFile::encodeName(QFileInfo(exePath).absolutePath()).toStdString() + "/") {}

QString TApplication::TitleFrom(const QString& exePath) {
    QString name = exePath.mid(exePath.lastIndexOf(QLatin1Char('/')) + 1);
    name = name.left(name.indexOf(QLatin1Char('.')));
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

void TApplication::ShowErrorBox(const std::string& text) {
    QMessageBox box(QMessageBox::Critical, FTitle, QString::fromLocal8Bit(text.c_str()),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.exec();
}
