// A Qt SQL connection opened from a connection string of the data-access layer's syntax, for the
// host-side tools (schema creation, the generator, test databases) that work below the system's
// statements. The system itself never uses it: it runs on the host's _Connection.
//   sqlite:PATH
//   postgresql://user:password@host:port/dbname   (libpq's URI form; postgres:// too)
//   postgresql://user@/dbname?host=/socket/dir&port=N
//   odbc:DRIVER=...;...                           (an ODBC connection string)
#pragma once

#include <QSqlDatabase>
#include <QString>

class QtSqlConnection {
public:
    // Opens the database; throws std::runtime_error with the driver's message on failure.
    explicit QtSqlConnection(const QString& url);
    // Closes and removes the Qt connection.
    ~QtSqlConnection();
    QtSqlConnection(const QtSqlConnection&) = delete;
    QtSqlConnection& operator=(const QtSqlConnection&) = delete;

    QSqlDatabase& Database() { return m_database; }
    const QString& Url() const { return m_url; }

    // Adds a Qt connection named `connectionName` configured for `url`, not opened. Throws
    // std::runtime_error for a string of no known form.
    static QSqlDatabase Configure(const QString& url, const QString& connectionName);
    // Runs one statement; throws std::runtime_error with the database's message on failure.
    static void Exec(QSqlDatabase& database, const QString& statement);

private:
    QString m_url;
    QString m_name;
    QSqlDatabase m_database;
};
