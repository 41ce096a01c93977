// tessel init-db URL [--demo] [--size N] [--seed S]: creates the address database's tables,
// sequence and indexes, and with --demo or --size fills them with generated data.
#include "Command.h"

#include "AddressDatabaseGenerator.h"
#include "AddressSchema.h"
#include "QtSqlConnection.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

const char kHelp[] =
    "usage: tessel init-db URL [--demo] [--size N] [--seed S]\n"
    "\n"
    "Creates the tables addr, addr_ref, dpaddr97, telnum_dp97, the sequence seq_addr and their\n"
    "indexes in an empty database. With --demo or --size it also fills them with a generated,\n"
    "realistic address database: real city, district and town names, made-up roads, compounds\n"
    "with DP addresses in the forms operators meet, telephone numbers and standard addresses.\n"
    "The compound 阳光花园 is always there, ready for the wizard.\n"
    "\n"
    "  URL        sqlite:PATH | postgresql://user:password@host:port/dbname | odbc:CONNECTION-STRING\n"
    "  --demo     generate the demo database (about 2000 addr rows)\n"
    "  --size N   generate about N addr rows (a million takes well under a minute on SQLite)\n"
    "  --seed S   the generator's seed (default 1); the same seed and size give the same rows\n";

bool ParseNumber(const char* text, unsigned long long& out) {
    char* end = nullptr;
    if (!*text || *text == '-')
        return false;
    out = std::strtoull(text, &end, 10);
    return *end == '\0';
}

int RunInitDb(const std::vector<std::string>& args) {
    QString url;
    bool withData = false;
    AddressDatabaseGenerator::Options options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        unsigned long long n = 0;
        if (a == "--help" || a == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (a == "--demo") {
            withData = true;
        } else if ((a == "--size" || a == "--seed") && i + 1 < args.size() &&
                   ParseNumber(args[i + 1].c_str(), n)) {
            if (a == "--size") {
                if (n == 0 || n > 50'000'000) {
                    std::fprintf(stderr, "tessel init-db: --size must be between 1 and 50000000\n");
                    return 2;
                }
                options.size = uint32_t(n);
                withData = true;
            } else {
                options.seed = n;
            }
            ++i;
        } else if (!a.starts_with("--") && url.isEmpty()) {
            url = QString::fromStdString(a);
        } else {
            std::fprintf(stderr, "tessel init-db: unexpected argument '%s'\n\n%s", a.c_str(), kHelp);
            return 2;
        }
    }
    if (url.isEmpty()) {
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
        std::fprintf(stderr, "tessel init-db: %s\n", e.what());
        return 1;
    }
}

const CommandRegistration registration{"init-db", "create the address database (and generated data)",
                                       RunInitDb};

} // namespace
