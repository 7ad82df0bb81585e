/*
 * Runs the command-line tool: it parses the arguments, checks them against a table of subcommands
 * and calls the matching handler. The table also supplies the usage text, so parsing and help stay
 * in step. Handlers get an Invocation whose operand count and flags have been checked, write
 * results to one stream and refusals to another, and return the exit code. Catalogue text is
 * converted from Windows-1252 only on its way to the output.
 */
#include "app/Cli.h"

#include "catalogue/CatalogueCommands.h"
#include "catalogue/CatalogueFormat.h"
#include "catalogue/MirrorNameOrder.h"
#include "text/CodePage.h"

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string_view>

namespace vdx {

namespace {

enum ExitCode { kDone = 0, kRefused = 1, kUsageError = 2 };

// One run of a subcommand: its operands and flags, already checked against
// its entry in the table.
struct Invocation {
    std::vector<std::string> operands;
    std::vector<std::string> flags;
    // The streams are references supplied by the caller, so an Invocation must not outlive the
    // RunCli call that made it.
    std::ostream& out;
    std::ostream& err;

    // An operand that enters catalogue content (a mirror name, a pattern):
    // typed in UTF-8, stored in Windows-1252. Paths stay as given.
    std::string catalogueText(size_t index) const
    {
        return EncodeCp1252(QString::fromStdString(operands[index]));
    }
    bool has(std::string_view flag) const
    {
        return std::find(flags.begin(), flags.end(), flag) != flags.end();
    }
    // Returns the exit code so that a handler can report and leave in one statement.
    int refuse(const std::string& message) const
    {
        err << message << '\n';
        return kRefused;
    }
};

// Catalogue text is Windows-1252; the terminal gets UTF-8.
std::string ForTerminal(std::string_view catalogueText)
{
    return DecodeCp1252(catalogueText).toStdString();
}

int RunNew(const Invocation& call)
{
    // Tested before the extension is added, since afterwards the path would no longer be empty.
    if (call.operands[0].empty())
        return call.refuse("The catalogue name is empty");
    const std::string path = WithCatalogueExtension(call.operands[0]);
    std::error_code ignored;
    // The check uses the completed path. symlink_status does not follow links, so a link whose
    // target is gone still counts as existing. A failed query counts as not existing and leaves
    // the error to CreateEmptyCatalogue. With --force the disk is not asked.
    if (!call.has("--force") && std::filesystem::exists(std::filesystem::symlink_status(path, ignored)))
        return call.refuse("\"" + path + "\" already exists; use --force to replace it");
    if (MaybeError error = CreateEmptyCatalogue(path))
        return call.refuse(error->message);
    call.out << path << '\n';
    return kDone;
}

int RunMirrors(const Invocation& call)
{
    OpenedCatalogue opened = ReadMirrorNames(call.operands[0]);
    if (opened.outcome != OpenedCatalogue::Outcome::Opened)
        return call.refuse(opened.error.message);
    // Sorting works on the stored bytes, before conversion for the terminal. A catalogue without
    // mirrors prints nothing and still succeeds.
    SortMirrorNames(opened.mirrorNames);
    for (const std::string& name : opened.mirrorNames)
        call.out << ForTerminal(name) << '\n';
    return kDone;
}

struct Subcommand {
    std::string_view name;
    std::string_view arguments;  // as the usage shows them
    std::string_view summary;
    // The exact number required. RunCli checks it before calling run, which is why the handlers
    // may use operands[0] without a test.
    size_t operandCount;
    std::vector<std::string_view> flags;
    int (*run)(const Invocation&);
};

// A new subcommand is one more entry here.
const Subcommand kSubcommands[] = {
    {"new", "PATH [--force]",
     "Create an empty catalogue; \".bup\" is appended unless PATH ends in it.\n"
     "With --force an existing file is replaced. Prints the catalogue's path.",
     1, {"--force"}, RunNew},
    {"mirrors", "CATALOGUE",
     "List the catalogue's mirror names, one per line, in the sorted order of\n"
     "the main window's list.",
     1, {}, RunMirrors},
};

void PrintUsage(std::ostream& stream)
{
    stream << "Usage: vellumdex-cli COMMAND [ARGUMENTS]\n"
              "       vellumdex-cli --help | --version\n"
              "\n"
              "Commands:\n";
    for (const Subcommand& command : kSubcommands) {
        stream << "  " << command.name << ' ' << command.arguments << '\n';
        std::string_view summary = command.summary;
        while (!summary.empty()) {
            // On the last line find() gives npos, and min() turns that into the length. For
            // "ab\ncd" the first pass prints "ab" and removes 3 characters; the second prints "cd"
            // and removes 2, not 3, which ends the loop.
            size_t stop = std::min(summary.find('\n'), summary.size());
            stream << "      " << summary.substr(0, stop) << '\n';
            summary.remove_prefix(std::min(stop + 1, summary.size()));
        }
    }
    stream << "\n"
              "Paths are used as given. Mirror names are shown in UTF-8; catalogues store\n"
              "them in Windows-1252.\n";
}

int UsageError(std::ostream& err, const std::string& message)
{
    // Usage after a mistake goes to the error stream, while usage that was asked for goes to the
    // normal output.
    err << "vellumdex-cli: " << message << "\n\n";
    PrintUsage(err);
    return kUsageError;
}

const Subcommand* FindSubcommand(std::string_view name)
{
    for (const Subcommand& command : kSubcommands)
        if (command.name == name)
            return &command;
    return nullptr;
}

} // namespace

// The first argument must be a general option or a command; options of a command come after it.
// Parsing stops at the first unknown option, and nothing is run until all arguments have passed.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.empty())
        return UsageError(err, "no command given");
    if (args[0] == "--help" || args[0] == "-h") {
        PrintUsage(out);
        return kDone;
    }
    if (args[0] == "--version") {
        out << "vellumdex-cli " VELLUMDEX_VERSION "\n";
        return kDone;
    }
    const Subcommand* command = FindSubcommand(args[0]);
    if (!command)
        return UsageError(err, "unknown command \"" + args[0] + "\"");

    Invocation call{{}, {}, out, err};
    bool optionsEnded = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The length test makes "-" and an empty argument operands, and it guards arg[0]. After
        // "--" everything is an operand: "new -- --force" names a file "--force" and sets no flag.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            call.operands.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            PrintUsage(out);
            return kDone;
        } else if (std::find(command->flags.begin(), command->flags.end(), arg) !=
                   command->flags.end()) {
            call.flags.push_back(arg);
        } else {
            return UsageError(err, "unknown option \"" + arg + "\" for " + std::string(command->name));
        }
    }
    // Too many operands are refused like too few: "new a b" has 2 where 1 is required, and exits
    // with 2.
    if (call.operands.size() != command->operandCount)
        return UsageError(err, std::string(command->name) + " takes " +
                                   std::string(command->arguments));
    return command->run(call);
}

} // namespace vdx
