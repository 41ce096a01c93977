// tessel init-db URL [--demo] [--size N] [--seed S]: creates the address database's tables,
// sequence and indexes, and with --demo or --size fills them with generated data.
#include "Command.h"
#include "CommandLine.h"

#include "AddressDatabaseGenerator.h"
#include "AddressSchema.h"
#include "QtSqlConnection.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace {

int RunInitDb(const CommandLine& line) {
    const QString url = line.Argument(0);
    AddressDatabaseGenerator::Options options;
    bool withData = line.IsSet(QStringLiteral("demo"));
    if (const auto size = line.Number(QStringLiteral("size"), 1, 100'000'000)) {
        options.size = uint32_t(*size);
        withData = true;
    }
    if (const auto seed = line.Number(QStringLiteral("seed"), 0, UINT64_MAX))
        options.seed = *seed;

    std::unique_ptr<QCoreApplication> app;
    static int argc = 1;
    static char name[] = "tessel";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);

    try {
        QtSqlConnection connection(url);
        if (url.startsWith(QStringLiteral("sqlite:")))
            QtSqlConnection::Exec(connection.Database(), QStringLiteral("pragma synchronous=off"));
        const auto figures =
            AddressDatabaseGenerator(options).CreateDatabase(connection.Database(), withData);
        if (withData)
            std::printf(
                "addr %lld rows, addr_ref %lld, dpaddr97 %lld, telnum_dp97 %lld; %lld compounds; %lld ms\n",
                figures.addr, figures.addrRef, figures.dpaddr, figures.telnum, figures.compounds,
                figures.milliseconds);
        else
            std::printf("created the tables, the sequence and the indexes\n");
        return 0;
    } catch (const std::exception& e) {
        return line.Fail(QString::fromUtf8(e.what()));
    }
}

const CommandRegistration registration{{
    .name = "init-db",
    .summary = "create the address database (and generated data)",
    .arguments = {{"URL", "the database: sqlite:PATH | postgresql://user:password@host:port/dbname | "
                          "odbc:CONNECTION-STRING"}},
    .options = {{{"demo"}, "", "generate the demo database (about 2000 addr rows)"},
                {{"size"}, "N", "generate about N addr rows (a million takes well under a minute on SQLite)"},
                {{"seed"}, "S", "the generator's seed (default 1); the same seed and size give the same rows"}},
    .description = "Creates the tables addr, addr_ref, dpaddr97, telnum_dp97, the sequence seq_addr and "
                   "their indexes in an empty database. With --demo or --size it also fills them with a "
                   "generated, realistic address database: real city, district and town names, made-up "
                   "roads, compounds with DP addresses in the forms operators meet, telephone numbers and "
                   "standard addresses. The compound 阳光花园 is always there, ready for the wizard.",
    .run = RunInitDb}};

} // namespace
