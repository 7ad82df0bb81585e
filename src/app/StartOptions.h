// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace vdx {

// What the window program's command line asks for, decided before any
// display is opened.
struct StartOptions {
    enum class Action { Run, Answer, Refuse };
    Action action = Action::Run;
    // Answer: the text for standard output; Refuse: the line for standard error.
    QString text;
    int exitCode = 0;
    // Run: the catalogue to open, empty for none.
    QString catalogue;
};

// Reads the arguments (the program's name first). Qt's own options for the
// window, such as -platform or -style, are let through for QApplication.
StartOptions ParseStartOptions(const QStringList& arguments);

}  // namespace vdx
