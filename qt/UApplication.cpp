/*
 * Supplies the shared application core with Qt's side: the encoded path, character lowering and
 * the error box.
 */
#include "UApplication.h"

#include <QFile>
#include <QMessageBox>

// The base is built before FTitle, so the callback must not run until construction is over.
TApplication::TApplication(const QString& exePath, double scaleFactor)
    : TApplicationCore(QFile::encodeName(exePath).toStdString(), "/",
                       [this](const std::string& text) { ShowErrorBox(text); }),
      FTitle(TitleFrom(exePath)), FScaleFactor(scaleFactor) {}

QString TApplication::TitleFrom(const QString& exePath) {
    // UTF-32 lets toLower() see whole characters, not surrogate halves.
    return QString::fromStdU32String(TApplicationCore::TitleFrom(
        exePath.toStdU32String(), U"/", [](char32_t c) { return QChar::toLower(c); }));
}

void TApplication::ShowErrorBox(const std::string& text) {
    QMessageBox box(QMessageBox::Critical, FTitle, QString::fromLocal8Bit(text.c_str()),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.exec();
}
