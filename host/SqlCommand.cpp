// tessel sql URL STATEMENT: runs one statement in the Oracle dialect through the data-access layer,
// as the system's own statements run, and prints its rows tab-separated.
#include "Command.h"

#include "BstrText.h"
#include "CADOBase.h"
#include "RecordsetText.h"
#include "automation/ComError.h"
#include "automation/ComPtr.h"
#include "dataaccess/DataAccess.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

namespace {

const char kHelp[] =
    "usage: tessel sql URL STATEMENT\n"
    "\n"
    "Runs one statement in the Oracle dialect (start with ... connect by, dual, seq_addr.nextval,\n"
    "delete without from, '' as NULL) on the database, translated for it as the wizard's own\n"
    "statements are, and prints the rows, one a line, columns separated by tabs: numbers as plain\n"
    "decimals, NULL as NULL. A statement without rows prints nothing. A failing statement prints\n"
    "the database's message on standard error and exits with 1.\n"
    "\n"
    "  URL        sqlite:PATH | postgresql://user:password@host:port/dbname | odbc:CONNECTION-STRING\n"
    "\n"
    "example: tessel sql sqlite:tessel-demo.db \"select id,name from addr where name like '阳光%'\"\n";

// The database's message for a failure, else the meaning of its code.
QString FailureText(const ComError& error) {
    if (error.HasDescription() && !error.Description().empty())
        return QString::fromStdU16String(error.Description());
    return CADOBase::CodeMeaning(error.Error());
}

int RunSql(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        }
    if (args.size() != 2) {
        std::fprintf(stderr, "%s", kHelp);
        return 2;
    }

    std::unique_ptr<QCoreApplication> app;
    static int argc = 1;
    static char name[] = "tessel";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);

    try {
        ComPtr<_Connection> connection;
        ThrowIfFailed(CreateConnection(connection.Put()));
        const BstrText url(QString::fromStdString(args[0]));
        ThrowIfFailed(connection->Open(url.Get(), nullptr, nullptr, -1));
        const BstrText statement(QString::fromStdString(args[1]));
        ComPtr<_Recordset> reading;
        ThrowIfFailed(connection->Execute(statement.Get(), nullptr, adCmdUnspecified, reading.Put()));
        LONG state = adStateClosed;
        if (reading && SUCCEEDED(reading->get_State(&state)) && state != adStateClosed) {
            for (const QStringList& row : RecordsetText::ReadRows(reading.Get()))
                std::fputs((row.join(u'\t') + u'\n').toUtf8().constData(), stdout);
        }
        reading.Reset();
        connection->Close();
        return 0;
    } catch (const ComError& error) {
        std::fprintf(stderr, "tessel sql: %s\n", FailureText(error).toUtf8().constData());
        return 1;
    }
}

const CommandRegistration registration{"sql", "run one statement (Oracle dialect) and print its rows",
                                       RunSql};

} // namespace
