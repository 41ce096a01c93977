// tessel sql URL STATEMENT: runs one statement in the Oracle dialect through the data-access layer,
// as the system's own statements run, and prints its rows tab-separated.
#include "Command.h"
#include "CommandLine.h"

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

// The database's message for a failure, else the meaning of its code.
QString FailureText(const ComError& error) {
    if (error.HasDescription() && !error.Description().empty())
        return QString::fromStdU16String(error.Description());
    return CADOBase::CodeMeaning(error.Error());
}

int RunSql(const CommandLine& line) {
    std::unique_ptr<QCoreApplication> app;
    static int argc = 1;
    static char name[] = "tessel";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);

    try {
        ComPtr<_Connection> connection;
        ThrowIfFailed(CreateConnection(connection.Put()));
        const BstrText url(line.Argument(0));
        ThrowIfFailed(connection->Open(url.Get(), nullptr, nullptr, -1));
        const BstrText statement(line.Argument(1));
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
        return line.Fail(FailureText(error));
    }
}

const CommandRegistration registration{{
    .name = "sql",
    .summary = "run one statement (Oracle dialect) and print its rows",
    .arguments = {{"URL", "the database: sqlite:PATH | postgresql://user:password@host:port/dbname | "
                          "odbc:CONNECTION-STRING"},
                  {"STATEMENT", "one statement in the Oracle dialect"}},
    .description = "Runs one statement in the Oracle dialect (start with ... connect by, dual, "
                   "seq_addr.nextval, delete without from, '' as NULL) on the database, translated for it "
                   "as the wizard's own statements are, and prints the rows, one a line, columns separated "
                   "by tabs: numbers as plain decimals, NULL as NULL. A statement without rows prints "
                   "nothing. A failing statement prints the database's message on standard error and exits "
                   "with 1.",
    .notes = "example: tessel sql sqlite:tessel-demo.db \"select id,name from addr where name like '阳光%'\"",
    .exitStatus = "0 done, 1 the database refused the statement or could not be opened, 2 bad usage.",
    .run = RunSql}};

} // namespace
