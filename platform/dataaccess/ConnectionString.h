// A connection string read into what the Qt SQL driver needs:
//   sqlite:PATH                                   an SQLite file (created if missing)
//   postgresql://user:password@host:port/dbname   libpq's URI form; postgres:// too. Parts may be
//   postgresql://user@/dbname?host=/socket/dir&port=N   left out; ?host= names a socket directory;
//                                                 other ?key=value pairs go to libpq as they are
//   odbc:DRIVER={...};SERVER=...;...              an ODBC connection string
#pragma once

#include <QString>

#include <optional>

namespace dataaccess {

struct ConnectionString {
    QString driver; // QSQLITE, QPSQL or QODBC
    QString database;
    QString host;
    int port = -1;
    QString user;
    QString password;
    QString options; // key=value;key=value for the driver

    // Nothing when the text is not understood; *error says why.
    static std::optional<ConnectionString> Parse(const QString& text, QString* error);
};

} // namespace dataaccess
