// A connection string read into what the Qt SQL driver needs:
//   sqlite:PATH                                   an SQLite file (created if missing);
//   sqlite:PATH?busy_timeout=MS                   how long a statement waits for another writer
//   postgresql://user:password@host:port/dbname   libpq's URI form; postgres:// too. Parts may be
//   postgresql://user@/dbname?host=/socket/dir&port=N   left out; ?host= names a socket directory;
//                                                 other ?key=value pairs go to libpq as they are
//   odbc:DSN=name;UID=user;PWD=secret             an ODBC data source from odbc.ini, with more
//                                                 attributes if wanted
//   odbc:DRIVER={...};SERVER=...;...              an ODBC connection string without a data source
//   odbc:name                                     a data source by its name alone
#pragma once

#include "platform/dataaccess/DataAccessApi.h"

#include <QString>

#include <optional>

namespace dataaccess {

struct DATAACCESS_API ConnectionString {
    QString driver; // QSQLITE, QPSQL or QODBC
    QString database;
    QString host;
    int port = -1;
    QString user;
    QString password;
    QString options; // key=value;key=value for the driver
    // SQLite: how long a statement waits for another connection's lock before it fails.
    int busyTimeoutMs = kDefaultBusyTimeoutMs;

    // Several operators (or decompose runs) may write to one SQLite file: a Finish waits this long
    // for another's write lock. Long enough for any Finish; a held lock beyond it is reported.
    static constexpr int kDefaultBusyTimeoutMs = 30000;
    // A server that accepts the connection and never answers fails it after this long, unless the
    // string sets its own (PostgreSQL's connect_timeout; the ODBC login timeout).
    static constexpr int kDefaultConnectTimeoutSeconds = 10;

    // Nothing when the text is not understood; *error says why.
    static std::optional<ConnectionString> Parse(const QString& text, QString* error);

    // The connection string as it may be shown: a password in it (user:password@ of a URL, its
    // password= option, an ODBC PWD= or PASSWORD= attribute) reads ***.
    static QString WithoutPassword(const QString& text);

    // A message (a driver's error, say) with every occurrence of this string's password hidden.
    QString HidePassword(const QString& message) const;
};

} // namespace dataaccess
