#pragma once

#include "UApplicationCore.h"

#include <QString>

#include <string>

// The Linux program's application object: its title, the executable's directory, and the
// top-level error handler with Qt's message box as the error box.
class TApplication : public TApplicationCore {
public:
    // exePath: the running executable's full path. scaleFactor: the user's own factor on the
    // screen's resolution (TakeQtScaling).
    explicit TApplication(const QString& exePath, double scaleFactor = 1.0);

    // The title made from an executable's path by the title rule, over its Unicode characters.
    static QString TitleFrom(const QString& exePath);

    const QString& Title() const { return FTitle; }
    double ScaleFactor() const { return FScaleFactor; }

private:
    void ShowErrorBox(const std::string& text);

    QString FTitle;
    double FScaleFactor;
};
