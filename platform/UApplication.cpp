/*
 * Derives the program's title and directory from the executable's path, and reports exceptions in
 * a modal box. Errors that arrive while a box is open wait in a queue, which the outermost
 * HandleException() empties one box at a time.
 */
#include "UApplication.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include <algorithm>

TApplication::TApplication(const QString& exePath)
    : FTitle(TitleFrom(exePath)),
      FDirectory(QFile::encodeName(QFileInfo(exePath).absolutePath()).toStdString() + "/") {}

QString TApplication::TitleFrom(const QString& exePath) {
    QString name = exePath.mid(exePath.lastIndexOf(QLatin1Char('/')) + 1);
    // Cuts at the first dot, so "QUELT.exe" becomes "QUELT" and then "Quelt"; without a dot,
    // left(-1) keeps the whole name.
    name = name.left(name.indexOf(QLatin1Char('.')));
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

std::string TApplication::MessageText(const std::string& message) {
    // Letters and digits sort above '.', and so do non-ASCII bytes thanks to the unsigned cast; a
    // final '.', '!' or ')' gets no full stop added.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

void TApplication::HandleException(std::exception_ptr error) noexcept {
    std::string message;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "Unknown error";
    }
    try {
        // The box runs its own event loop, so this can be entered again; a message already waiting
        // isn't queued twice.
        if (FBoxOpen) {
            if (std::find(FWaiting.begin(), FWaiting.end(), message) == FWaiting.end())
                FWaiting.push_back(message);
            return;
        }
        ShowErrorBox(message);
        while (!FWaiting.empty()) {
            const std::string next = FWaiting.front();
            FWaiting.pop_front();
            ShowErrorBox(next);
        }
    } catch (...) {
        FBoxOpen = false; // nothing sensible is left to do with an error while reporting one
    }
}

void TApplication::ShowErrorBox(const std::string& message) {
    QMessageBox box(QMessageBox::Critical, FTitle,
                    QString::fromLocal8Bit(MessageText(message).c_str()), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setObjectName(QStringLiteral("ErrorBox"));
    FBoxOpen = true;
    box.exec();
    FBoxOpen = false;
}
