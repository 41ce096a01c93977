// A command of the tessel program: what it takes and says, and the function that runs it. Each
// command lives in its own file and registers itself; the one parser (CommandLine) reads every
// command's arguments from this declaration, and the help, the manual page and the shell
// completion are written from it.
//
//   int RunSplit(const CommandLine& line) { ... line.Values("pattern") ... }
//   const CommandRegistration registration{{
//       .name = "split",
//       .summary = "split address texts with split patterns",
//       .arguments = {{"FILE", "the texts, one a line; - or none: standard input", ArgumentCount::Optional}},
//       .options = {{{"p", "pattern"}, "P", "one row of the pattern list"}},
//       .description = "Splits address texts ...",
//       .run = RunSplit}};
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CommandLine;

enum class ArgumentCount { One, Optional, Any };

struct CommandArgument {
    QString name;        // as the usage line shows it: URL, FILE, STATEMENT
    QString description; // one paragraph; the help wraps it
    ArgumentCount count = ArgumentCount::One;
};

// The URL argument of the commands that open a database (a function: the commands register
// themselves during static initialisation).
inline CommandArgument UrlArgument() {
    return {"URL", "the database: sqlite:PATH | postgresql://user:password@host:port/dbname | odbc:CONNECTION-STRING"};
}

// The FILE argument of the commands that read address texts (split, suggest).
inline CommandArgument TextFileArgument() {
    return {"FILE", "the address texts, one a line (UTF-8); - or none: standard input", ArgumentCount::Optional};
}

struct CommandOption {
    QStringList names;   // one-letter names are -x, longer ones --name
    QString valueName;   // empty: a switch; else what the value is (FILE, DIR, N, URL, ...)
    QString description; // one paragraph; the help wraps it
    bool repeatable = false; // may be given more than once; every value counts
    // Taken by the parser but shown nowhere (help, manual page, completion): how the program talks
    // to copies of itself, not something a user types.
    bool hidden = false;
};

struct Command {
    QString name;
    QString summary; // one line for the list of commands
    std::vector<CommandArgument> arguments;
    std::vector<CommandOption> options; // -h/--help is every command's own and is not listed here
    QString description;                // paragraphs (blank-line separated) after the usage line
    QString notes;                      // preformatted text after the options (examples, tables)
    QString exitStatus = "0 done, 1 failed, 2 bad usage.";
    std::function<int(const CommandLine&)> run;
};

// Every registered command, in registration order.
std::vector<Command>& Commands();
const Command* FindCommand(const QString& name);

struct CommandRegistration {
    explicit CommandRegistration(Command command) { Commands().push_back(std::move(command)); }
};
