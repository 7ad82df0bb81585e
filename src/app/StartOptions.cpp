// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartOptions.h"

#include "common/Version.h"

#include <QCommandLineParser>

namespace vdx {

namespace {

// Decides from the command line alone whether the program runs, prints an answer or refuses.
// ParseStartOptions gives the parser its own options and those of Qt, then looks in turn at parse
// errors, help, version and the number of catalogues. Nothing is printed here: text and exit code
// go back to the caller.
constexpr auto kUsage = "Usage: vellumdex [CATALOGUE]\n"
                        "       vellumdex --help | --version\n"
                        "\n"
                        "Keeps catalogues of the files on your drives and searches them.\n"
                        "Opens CATALOGUE (a .bup file) at start when one is given.\n"
                        "vellumdex-cli does the same from a terminal; see vellumdex(1).\n"
                        "\n"
                        "Options:\n"
                        "  -h, --help     print this text and exit\n"
                        "  --version      print the version and licence and exit\n";

// The options QGuiApplication and QApplication take out of the command line
// themselves; the parser has to know them only so as not to refuse them.
struct QtOption {
    const char* name;
    // Without this, "offscreen" in "-platform offscreen" would be taken for the catalogue.
    bool takesValue;
};
constexpr QtOption kQtOptions[] = {
    {"platform", true},        {"platformpluginpath", true},
    {"platformtheme", true},   {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},
    {"qwindowtitle", true},    {"geometry", true},
    {"display", true},         {"session", true},
    {"style", true},           {"stylesheet", true},
    {"reverse", false},        {"widgetcount", false},
    {"nograb", false},         {"dograb", false},
};

// The reason becomes one line with the program's name in front, and the exit code is 2.
StartOptions Refused(const QString& reason)
{
    return {StartOptions::Action::Refuse,
            QStringLiteral("vellumdex: %1 (try 'vellumdex --help')\n").arg(reason),
            2,
            {}};
}

}  // namespace

StartOptions ParseStartOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    // "-style" is one option, as QApplication reads it, not six letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    parser.addOption(help);
    parser.addOption(version);
    for (const QtOption& qt : kQtOptions) {
        QCommandLineOption option(QString::fromLatin1(qt.name));
        // Having a value name is what makes the parser expect a value.
        if (qt.takesValue)
            option.setValueName(QStringLiteral("VALUE"));
        parser.addOption(option);
    }
    // parse() only reports an error, where process() would print it and exit by itself.
    if (!parser.parse(arguments))
        return Refused(parser.errorText());
    // Help wins over version, and both over the count below: "--help a b" still prints the usage.
    if (parser.isSet(help))
        return {StartOptions::Action::Answer, QString::fromLatin1(kUsage), 0, {}};
    if (parser.isSet(version))
        return {StartOptions::Action::Answer, QString::fromStdString(VersionText("vellumdex")), 0, {}};
    const QStringList operands = parser.positionalArguments();
    if (operands.size() > 1)
        return Refused(QStringLiteral("one catalogue at a time, not %1").arg(operands.size()));
    // value(0) gives an empty string when there is no operand, which means no catalogue.
    return {StartOptions::Action::Run, {}, 0, operands.value(0)};
}

}  // namespace vdx
