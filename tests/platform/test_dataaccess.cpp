// The Connection and Recordset objects over Qt SQL, on a real SQLite file and a real PostgreSQL
// database: readings and their row counts, values as variants, failures with their codes, source
// and description, transactions, connection strings, and wrapping the host's Qt connection.
#include "tests/platform/test_dataaccess_fixture.h"

#include <QSqlDriver>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace dataaccess_test;
using Rows = std::vector<std::vector<QString>>;

constexpr HRESULT kNoCurrentRecord = static_cast<HRESULT>(0x800A0BCD);
constexpr HRESULT kItemNotFound = static_cast<HRESULT>(0x800A0CC1);

VARIANT Position(SHORT i) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I2;
    v.iVal = i;
    return v;
}

class DataAccess : public ::testing::TestWithParam<SqlDialect> {
protected:
    void SetUp() override {
        const std::optional<QString> url = ScratchDatabases::UrlFor(GetParam());
        if (!url)
            GTEST_SKIP() << "TESSEL_TEST_PG_URL is not set";
        m_url = *url;
        m_connection = OpenConnection(m_url);
        DropIfThere(QStringLiteral("drop table kinds"));
        for (const QString& drop : TinySchemaDrops(GetParam()))
            DropIfThere(drop);
        for (const QString& ddl : TinySchema(GetParam()))
            Change(m_connection.Get(), ddl);
        for (int id = 1; id <= 5; ++id)
            Change(m_connection.Get(),
                   QStringLiteral("insert into addr (id,name,grade,parentid) values(%1,'n%1',%1,%2)")
                       .arg(id)
                       .arg(id - 1));
        m_connection->put_CursorLocation(adUseClient);
    }
    void DropIfThere(const QString& statement) {
        VARIANT affected;
        VariantInit(&affected);
        m_connection->Execute(Bstr(statement), &affected, adExecuteNoRecords, nullptr);
        SetErrorInfo(0, nullptr);
    }
    QString Driver() const { return GetParam() == SqlDialect::PostgreSQL ? u"QPSQL"_qs : u"QSQLITE"_qs; }
    QString Source() const { return QStringLiteral("tessel data access (%1)").arg(Driver()); }
    QString One(const QString& statement) {
        const Rows rows = ReadAll(Query(m_connection.Get(), statement).Get());
        return rows.size() == 1 && rows[0].size() == 1 ? rows[0][0] : QStringLiteral("<not one value>");
    }
    // A reading opened through Recordset::Open with the given placement.
    ComPtr<_Recordset> OpenReading(const QString& statement, LONG location, LONG cursorType) {
        _Recordset* raw = nullptr;
        EXPECT_EQ(CreateRecordset(&raw), S_OK);
        ComPtr<_Recordset> reading = ComPtr<_Recordset>::Attach(raw);
        EXPECT_EQ(reading->put_CursorLocation(location), S_OK);
        const Bstr text(statement);
        VARIANT source;
        VariantInit(&source);
        source.vt = VT_BSTR;
        source.bstrVal = text;
        VARIANT active;
        VariantInit(&active);
        active.vt = VT_DISPATCH;
        active.pdispVal = m_connection.Get();
        const HRESULT hr = reading->Open(source, active, cursorType, adLockReadOnly, adCmdText);
        EXPECT_EQ(hr, S_OK) << ThreadError::Take().description.toStdString();
        return reading;
    }

    QString m_url;
    ComPtr<_Connection> m_connection;
};

TEST_P(DataAccess, ClientSideReadingHoldsItsRowsWhileTheTableChanges) {
    // The commit walks a subtree while it moves and deletes the same rows.
    for (bool throughOpen : {false, true}) {
        SCOPED_TRACE(throughOpen ? "Recordset::Open adUseClient" : "Execute");
        ComPtr<_Recordset> reading =
            throughOpen
                ? OpenReading(u"select id,name from addr order by id"_qs, adUseClient, adOpenForwardOnly)
                : Query(m_connection.Get(), u"select id,name from addr order by id"_qs);
        LONG count = 0;
        ASSERT_EQ(reading->get_RecordCount(&count), S_OK);
        EXPECT_EQ(count, 5);
        Rows rows;
        VARIANT_BOOL eof = VARIANT_FALSE;
        while (SUCCEEDED(reading->get_EOF(&eof)) && !eof) {
            VARIANT id;
            ASSERT_EQ(reading->GetFieldValue(Position(0), &id), S_OK);
            rows.push_back({QString::number(id.lVal)});
            // Change what the reading would see if it read from the table.
            Change(m_connection.Get(),
                   QStringLiteral("update addr set name='moved' where id=%1").arg(id.lVal + 1));
            Change(m_connection.Get(), QStringLiteral("delete addr where id=%1").arg(id.lVal + 2));
            Change(m_connection.Get(),
                   QStringLiteral("insert into addr (id,name,grade,parentid) values(%1,'new',1,0)")
                       .arg(id.lVal + 100));
            VARIANT name;
            ASSERT_EQ(reading->GetFieldValue(Position(1), &name), S_OK);
            EXPECT_EQ(FromBstr(name.bstrVal), QStringLiteral("n%1").arg(id.lVal));
            VariantClear(&name);
            ASSERT_EQ(reading->MoveNext(), S_OK);
        }
        EXPECT_EQ(rows, (Rows{{"1"}, {"2"}, {"3"}, {"4"}, {"5"}}));
        SetUp(); // the rows as they were
    }
}

TEST_P(DataAccess, ServerSideStreamIsReadToItsEndWhenAnotherStatementRuns) {
    // A forward-only server-side reading streams; a statement on the same connection meanwhile
    // must neither cut it short nor change what it returns.
    ComPtr<_Recordset> reading =
        OpenReading(u"select id from addr order by id"_qs, adUseServer, adOpenForwardOnly);
    LONG count = 0;
    ASSERT_EQ(reading->get_RecordCount(&count), S_OK);
    if (GetParam() == SqlDialect::SQLite) {
        EXPECT_EQ(count, -1) << "SQLite cannot tell without reading";
    }
    VARIANT first;
    ASSERT_EQ(reading->GetFieldValue(Position(0), &first), S_OK);
    EXPECT_EQ(first.lVal, 1);
    ASSERT_EQ(reading->MoveNext(), S_OK);
    Change(m_connection.Get(), u"delete addr where id > 2"_qs);
    Change(m_connection.Get(), u"insert into addr (id,name,grade,parentid) values(9,'x',1,0)"_qs);
    EXPECT_EQ(ReadAll(reading.Get()), (Rows{{"2"}, {"3"}, {"4"}, {"5"}}));
    // Back to the first row: a stream that let rows go runs its statement again.
    ASSERT_EQ(reading->MoveFirst(), S_OK);
    EXPECT_EQ(ReadAll(reading.Get()), (Rows{{"1"}, {"2"}, {"9"}}));
}

TEST_P(DataAccess, ValuesArriveAsVariants) {
    Change(m_connection.Get(),
           GetParam() == SqlDialect::PostgreSQL
               ? u"create table kinds (i integer, big bigint, r double precision, t varchar(50), "
                 u"n numeric(12), d numeric(12,2))"_qs
               : u"create table kinds (i integer, big integer, r real, t varchar(50), "
                 u"n numeric(12), d numeric(12,2))"_qs);
    Change(m_connection.Get(), u"insert into kinds values (7, 5000000000, 2.5, '上海𠀀路', 42, 3.25)"_qs);
    Change(m_connection.Get(), u"insert into kinds values (NULL, NULL, NULL, NULL, NULL, NULL)"_qs);
    ComPtr<_Recordset> reading =
        Query(m_connection.Get(), u"select i, big, r, t, n, d, count(*) over () from kinds order by i"_qs);
    struct Expected {
        VARTYPE vt;
        QString text;
    };
    const Expected values[] = {{VT_I4, u"7"_qs},          {VT_I8, u"5000000000"_qs}, {VT_R8, u"2.5"_qs},
                               {VT_BSTR, u"上海𠀀路"_qs}, {VT_I4, u"42"_qs},         {VT_R8, u"3.25"_qs},
                               {VT_I4, u"2"_qs}};
    for (SHORT i = 0; i < 7; ++i) {
        VARIANT v;
        ASSERT_EQ(reading->GetFieldValue(Position(i), &v), S_OK) << i;
        EXPECT_EQ(v.vt, values[i].vt) << "column " << i;
        VARIANT text;
        VariantInit(&text);
        ASSERT_EQ(VariantChangeType(&text, &v, 0, VT_BSTR), S_OK);
        EXPECT_EQ(FromBstr(text.bstrVal), values[i].text) << "column " << i;
        VariantClear(&text);
        VariantClear(&v);
    }
    ASSERT_EQ(reading->MoveNext(), S_OK);
    for (SHORT i = 0; i < 6; ++i) {
        VARIANT v;
        ASSERT_EQ(reading->GetFieldValue(Position(i), &v), S_OK);
        EXPECT_EQ(v.vt, VT_NULL) << "column " << i;
    }
    // A column name finds its column too.
    VARIANT byName;
    VariantInit(&byName);
    byName.vt = VT_BSTR;
    byName.bstrVal = SysAllocString(u"T");
    VARIANT v;
    EXPECT_EQ(reading->GetFieldValue(byName, &v), S_OK);
    EXPECT_EQ(v.vt, VT_NULL);
    VariantClear(&byName);
}

TEST_P(DataAccess, ReadingsReportTheirEnd) {
    ComPtr<_Recordset> empty = Query(m_connection.Get(), u"select id from addr where id < 0"_qs);
    VARIANT_BOOL eof = VARIANT_FALSE;
    ASSERT_EQ(empty->get_EOF(&eof), S_OK);
    EXPECT_EQ(eof, VARIANT_TRUE);
    LONG count = -2;
    ASSERT_EQ(empty->get_RecordCount(&count), S_OK);
    EXPECT_EQ(count, 0);

    VARIANT v;
    EXPECT_EQ(empty->GetFieldValue(Position(0), &v), kNoCurrentRecord);
    ThreadError error = ThreadError::Take();
    EXPECT_EQ(error.source, Source());
    EXPECT_TRUE(error.description.contains(u"EOF")) << error.description.toStdString();
    EXPECT_EQ(empty->MoveNext(), kNoCurrentRecord);

    ComPtr<_Recordset> one = Query(m_connection.Get(), u"select id from addr where id = 1"_qs);
    EXPECT_EQ(one->GetFieldValue(Position(1), &v), kItemNotFound);
    EXPECT_EQ(one->GetFieldValue(Position(-1), &v), kItemNotFound);
    ASSERT_EQ(one->MoveNext(), S_OK);
    EXPECT_EQ(one->MoveNext(), kNoCurrentRecord);
    ASSERT_EQ(one->MoveFirst(), S_OK);
    ASSERT_EQ(one->GetFieldValue(Position(0), &v), S_OK);
    EXPECT_EQ(v.lVal, 1);
}

TEST_P(DataAccess, FailuresCarryCodeSourceAndDescription) {
    struct Case {
        const char* statement;
        const char* description; // a part of the description
    };
    const Case cases[] = {
        {"select id from nowhere", GetParam() == SqlDialect::PostgreSQL ? "does not exist" : "no such table"},
        {"select rownum from addr", "rownum"},
        {"insert into addr (id,name,grade,parentid) values(1,'again',1,0)",
         GetParam() == SqlDialect::PostgreSQL ? "duplicate key" : "UNIQUE"},
    };
    for (const Case& c : cases) {
        for (LONG options : {adCmdUnspecified, adExecuteNoRecords}) {
            _Recordset* reading = nullptr;
            VARIANT affected;
            VariantInit(&affected);
            EXPECT_EQ(
                m_connection->Execute(Bstr(QString::fromUtf8(c.statement)), &affected, options, &reading),
                DB_E_ERRORSINCOMMAND)
                << c.statement;
            EXPECT_EQ(reading, nullptr);
            const ThreadError error = ThreadError::Take();
            EXPECT_EQ(error.source, Source());
            EXPECT_TRUE(error.description.contains(QString::fromUtf8(c.description), Qt::CaseInsensitive))
                << c.statement << ": " << error.description.toStdString();
            EXPECT_FALSE(error.description.contains(u"LINE 1")) << "no excerpt of the translated statement";
        }
    }
    // A loop in the tree fails the hierarchical query as Oracle's does.
    Change(m_connection.Get(), u"update addr set parentid=5 where id=1"_qs);
    _Recordset* reading = nullptr;
    EXPECT_EQ(
        m_connection->Execute(Bstr(u"select id,name,parentid from addr start with id=3 connect by id = Prior "
                                   u"parentid order by level desc"_qs),
                              nullptr, adCmdUnspecified, &reading),
        DB_E_ERRORSINCOMMAND);
    EXPECT_EQ(ThreadError::Take().description, u"CONNECT BY loop in user data");

    // The connection stays usable after every failure.
    EXPECT_EQ(One(u"select count(*) from addr"_qs), u"5");
}

TEST_P(DataAccess, ClosedReadingsAndMissingConnectionsFail) {
    _Recordset* raw = nullptr;
    ASSERT_EQ(CreateRecordset(&raw), S_OK);
    ComPtr<_Recordset> reading = ComPtr<_Recordset>::Attach(raw);
    LONG state = -1;
    ASSERT_EQ(reading->get_State(&state), S_OK);
    EXPECT_EQ(state, adStateClosed);
    VARIANT_BOOL eof;
    VARIANT v;
    LONG count;
    EXPECT_EQ(reading->get_EOF(&eof), E_POINTER);
    EXPECT_EQ(ThreadError::Take().source, u"(none)") << "a reading that is not open fails bare";
    EXPECT_EQ(reading->MoveNext(), E_POINTER);
    EXPECT_EQ(reading->MoveFirst(), E_POINTER);
    EXPECT_EQ(reading->get_RecordCount(&count), E_POINTER);
    EXPECT_EQ(reading->GetFieldValue(Position(0), &v), E_POINTER);
    EXPECT_EQ(reading->Close(), E_POINTER);

    const Bstr text(u"select id from addr"_qs);
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_BSTR;
    source.bstrVal = text;
    VARIANT none;
    VariantInit(&none);
    none.vt = VT_DISPATCH;
    none.pdispVal = nullptr;
    EXPECT_EQ(reading->Open(source, none, adOpenForwardOnly, adLockReadOnly, adCmdText), E_POINTER);
    VARIANT notConnection;
    VariantInit(&notConnection);
    notConnection.vt = VT_DISPATCH;
    notConnection.pdispVal = reading.Get();
    EXPECT_EQ(reading->Open(source, notConnection, adOpenForwardOnly, adLockReadOnly, adCmdText),
              E_NOINTERFACE);

    // Open, sort by nothing, close.
    ComPtr<_Recordset> open = OpenReading(u"select id from addr"_qs, adUseClient, adOpenDynamic);
    EXPECT_EQ(open->put_Sort(Bstr(QString())), S_OK);
    EXPECT_EQ(open->Close(), S_OK);
    ASSERT_EQ(open->get_State(&state), S_OK);
    EXPECT_EQ(state, adStateClosed);
}

TEST_P(DataAccess, RolledBackTransactionLeavesNothingBehind) {
    LONG level = 0;
    ASSERT_EQ(m_connection->BeginTrans(&level), S_OK);
    EXPECT_EQ(level, 1);
    EXPECT_EQ(m_connection->BeginTrans(&level), static_cast<HRESULT>(0x8004D013))
        << "one transaction at a time";
    Change(m_connection.Get(),
           u"insert into addr (id,name,grade,parentid) values(seq_addr.nextval,'',8,5)"_qs);
    Change(m_connection.Get(), u"insert into addr_ref (stdaddrid,oldid,refflag) values(5,'DP1',1)"_qs);
    Change(m_connection.Get(), u"delete addr where id=1"_qs);
    Change(m_connection.Get(), u"update addr set name='x',grade=9,parentid=1 where id=2"_qs);
    EXPECT_EQ(One(u"select count(*) from addr where name is null"_qs), u"1") << "seen inside the transaction";
    ASSERT_EQ(m_connection->RollbackTrans(), S_OK);
    EXPECT_EQ(m_connection->RollbackTrans(), static_cast<HRESULT>(0x8004D00E)) << "no transaction left";
    EXPECT_EQ(
        ReadAll(Query(m_connection.Get(), u"select id,name,grade,parentid from addr order by id"_qs).Get()),
        (Rows{{"1", "n1", "1", "0"},
              {"2", "n2", "2", "1"},
              {"3", "n3", "3", "2"},
              {"4", "n4", "4", "3"},
              {"5", "n5", "5", "4"}}));
    EXPECT_EQ(One(u"select count(*) from addr_ref"_qs), u"0");

    ASSERT_EQ(m_connection->BeginTrans(&level), S_OK);
    Change(m_connection.Get(), u"delete addr where id=5"_qs);
    ASSERT_EQ(m_connection->CommitTrans(), S_OK);
    EXPECT_EQ(One(u"select count(*) from addr"_qs), u"4");
}

TEST_P(DataAccess, ExecuteReportsRowsAffected) {
    VARIANT affected;
    VariantInit(&affected);
    _Recordset* reading = reinterpret_cast<_Recordset*>(1);
    ASSERT_EQ(m_connection->Execute(Bstr(u"update addr set grade=9 where id>2"_qs), &affected,
                                    adExecuteNoRecords, &reading),
              S_OK);
    EXPECT_EQ(reading, nullptr);
    EXPECT_EQ(affected.vt, VT_I4);
    EXPECT_EQ(affected.lVal, 3);
    // Without adExecuteNoRecords a statement without rows gives a closed reading.
    ASSERT_EQ(
        m_connection->Execute(Bstr(u"delete addr where id=5"_qs), &affected, adCmdUnspecified, &reading),
        S_OK);
    ComPtr<_Recordset> closed = ComPtr<_Recordset>::Attach(reading);
    ASSERT_TRUE(closed);
    LONG state = -1;
    closed->get_State(&state);
    EXPECT_EQ(state, adStateClosed);
    EXPECT_EQ(affected.lVal, 1);
}

TEST_P(DataAccess, ConnectionOpensAndCloses) {
    _Connection* raw = nullptr;
    ASSERT_EQ(CreateConnection(&raw), S_OK);
    ComPtr<_Connection> connection = ComPtr<_Connection>::Attach(raw);
    LONG state = -1;
    ASSERT_EQ(connection->get_State(&state), S_OK);
    EXPECT_EQ(state, adStateClosed);
    _Recordset* reading = nullptr;
    EXPECT_EQ(connection->Execute(Bstr(u"select 1 from dual"_qs), nullptr, adCmdUnspecified, &reading),
              static_cast<HRESULT>(0x800A0E78));
    ASSERT_EQ(connection->Open(Bstr(m_url), nullptr, nullptr, 0), S_OK);
    ASSERT_EQ(connection->get_State(&state), S_OK);
    EXPECT_EQ(state, adStateOpen);
    EXPECT_EQ(connection->Open(Bstr(m_url), nullptr, nullptr, 0), static_cast<HRESULT>(0x800A0E79));
    ASSERT_EQ(connection->Close(), S_OK);
    ASSERT_EQ(connection->get_State(&state), S_OK);
    EXPECT_EQ(state, adStateClosed);
    // and opens again
    ASSERT_EQ(connection->Open(Bstr(m_url), nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(One(u"select count(*) from addr"_qs), u"5");
}

TEST_P(DataAccess, WrapsTheHostsQtConnection) {
    const QString name = NewQtConnectionName();
    {
        QSqlDatabase host = OpenRaw(m_url, name);
        host.close(); // wrapped before the host opens it
        _Connection* raw = nullptr;
        ASSERT_EQ(WrapQtConnection(name, &raw), S_OK);
        ComPtr<_Connection> wrapped = ComPtr<_Connection>::Attach(raw);
        wrapped->put_CursorLocation(adUseClient);
        LONG state = -1;
        wrapped->get_State(&state);
        EXPECT_EQ(state, adStateClosed);
        // Translated for the host's driver, like case-sensitive as in Oracle; also after the host
        // closes and opens its connection again.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(host.open());
            EXPECT_EQ(
                ReadAll(Query(wrapped.Get(), u"select id from addr where name like 'N%' or name like 'n1'"_qs)
                            .Get()),
                (Rows{{"1"}}))
                << "round " << round;
            EXPECT_EQ(
                ReadAll(Query(wrapped.Get(), u"select id from addr start with id=2 connect by id = prior "
                                             u"parentid order by level desc"_qs)
                            .Get()),
                (Rows{{"1"}, {"2"}}));
            host.close();
        }
        ASSERT_TRUE(host.open());
        wrapped.Reset();
        EXPECT_TRUE(host.isOpen()) << "releasing the wrapper leaves the host's connection open";
        host.close();
    }
    QSqlDatabase::removeDatabase(name);
    _Connection* raw = nullptr;
    EXPECT_EQ(WrapQtConnection(u"no such connection"_qs, &raw), E_INVALIDARG);
    EXPECT_EQ(raw, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Backends, DataAccess, ::testing::Values(SqlDialect::SQLite, SqlDialect::PostgreSQL),
                         [](const ::testing::TestParamInfo<SqlDialect>& p) {
                             return std::string(DialectName(p.param));
                         });

TEST(DataAccessObjects, AnswerOnlyTheirInterfaces) {
    _Connection* connection = nullptr;
    _Recordset* reading = nullptr;
    ASSERT_EQ(CreateConnection(&connection), S_OK);
    ASSERT_EQ(CreateRecordset(&reading), S_OK);
    const IID unknownIid = {0x12345678, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};
    struct Ask {
        IUnknown* object;
        IID iid;
        HRESULT expected;
    };
    const Ask asks[] = {
        {connection, IID_IUnknown, S_OK},
        {connection, IID_IDispatch, S_OK},
        {connection, IID__Connection, S_OK},
        {connection, IID__Recordset, E_NOINTERFACE},
        {connection, unknownIid, E_NOINTERFACE},
        {reading, IID_IUnknown, S_OK},
        {reading, IID_IDispatch, S_OK},
        {reading, IID__Recordset, S_OK},
        {reading, IID__Connection, E_NOINTERFACE},
        {reading, IID_IErrorInfo, E_NOINTERFACE},
    };
    for (const Ask& ask : asks) {
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(ask.object->QueryInterface(ask.iid, &out), ask.expected);
        if (ask.expected == S_OK) {
            EXPECT_EQ(out, ask.object);
            static_cast<IUnknown*>(out)->Release();
        } else {
            EXPECT_EQ(out, nullptr);
        }
    }
    EXPECT_EQ(connection->Release(), 0u);
    EXPECT_EQ(reading->Release(), 0u);
}

TEST(DataAccessConnectionStrings, AreReadAsDocumented) {
    using dataaccess::ConnectionString;
    struct Case {
        const char* text;
        const char* driver;
        const char* database;
        const char* host;
        int port;
        const char* user;
        const char* password;
        const char* options;
    };
    const Case cases[] = {
        {"sqlite:/tmp/a b/地址.db", "QSQLITE", "/tmp/a b/地址.db", "", -1, "", "", ""},
        {"sqlite:relative.db", "QSQLITE", "relative.db", "", -1, "", "", ""},
        {"postgresql://scott:ti%40ger@db.example:5433/addresses", "QPSQL", "addresses", "db.example", 5433,
         "scott", "ti@ger", "connect_timeout=10"},
        {"postgres://scott@/addresses?host=/var/run/postgresql&port=5499", "QPSQL", "addresses",
         "/var/run/postgresql", 5499, "scott", "", "connect_timeout=10"},
        {"postgresql://postgres@/postgres?host=%2Ftmp%2Fpg.X&port=1234&sslmode=disable", "QPSQL", "postgres",
         "/tmp/pg.X", 1234, "postgres", "", "sslmode=disable;connect_timeout=10"},
        {"postgresql://[::1]:5432/x", "QPSQL", "x", "::1", 5432, "", "", "connect_timeout=10"},
        // A server that never answers fails the connection after 10 s, unless the string says otherwise.
        {"postgresql://h/x?connect_timeout=3", "QPSQL", "x", "h", -1, "", "", "connect_timeout=3"},
        {"postgresql://localhost", "QPSQL", "", "localhost", -1, "", "", "connect_timeout=10"},
        {"odbc:DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=5432", "QODBC",
         "DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=5432", "", -1, "", "", "SQL_ATTR_LOGIN_TIMEOUT=10"},
        // The ODBC driver puts DSN= before a string without DRIVER= or SERVER=: it gets the name first.
        {"odbc:DSN=addresses;UID=scott;PWD=tiger", "QODBC", "addresses;UID=scott;PWD=tiger", "", -1, "", "", "SQL_ATTR_LOGIN_TIMEOUT=10"},
        {"odbc: dsn = addresses ;PWD={ti;ger}", "QODBC", "addresses;PWD={ti;ger}", "", -1, "", "", "SQL_ATTR_LOGIN_TIMEOUT=10"},
        {"odbc:UID=scott;DSN={my data}", "QODBC", "{my data};UID=scott", "", -1, "", "", "SQL_ATTR_LOGIN_TIMEOUT=10"},
        {"odbc:DSN=a;Servername=/run/pg", "QODBC", "a;Servername=/run/pg", "", -1, "", "", "SQL_ATTR_LOGIN_TIMEOUT=10"},
        {"odbc:DSN=a;Server=h", "QODBC", "DSN=a;Server=h", "", -1, "", "", "SQL_ATTR_LOGIN_TIMEOUT=10"},
        {"odbc:addresses", "QODBC", "addresses", "", -1, "", "", "SQL_ATTR_LOGIN_TIMEOUT=10"},
    };
    for (const Case& c : cases) {
        QString error;
        const auto parsed = ConnectionString::Parse(QString::fromUtf8(c.text), &error);
        ASSERT_TRUE(parsed) << c.text << ": " << error.toStdString();
        EXPECT_EQ(parsed->driver, QString::fromUtf8(c.driver)) << c.text;
        EXPECT_EQ(parsed->database, QString::fromUtf8(c.database)) << c.text;
        EXPECT_EQ(parsed->host, QString::fromUtf8(c.host)) << c.text;
        EXPECT_EQ(parsed->port, c.port) << c.text;
        EXPECT_EQ(parsed->user, QString::fromUtf8(c.user)) << c.text;
        EXPECT_EQ(parsed->password, QString::fromUtf8(c.password)) << c.text;
        EXPECT_EQ(parsed->options, QString::fromUtf8(c.options)) << c.text;
    }
    for (const char* bad :
         {"", "sqlite:", "mysql://x/y", "postgresql://h:port/x", "postgresql://h/x?novalue", "odbc:",
          "postgresql://u:pass/word@h/x", "sqlite:a.db?busy_timeout=", "sqlite:a.db?busy_timeout=-1",
          "sqlite:a.db?busy_timeout=5s", "sqlite:?busy_timeout=5"})
        EXPECT_FALSE(ConnectionString::Parse(QString::fromUtf8(bad), nullptr)) << bad;

    // How long SQLite waits for another writer: a long default, or the string's.
    const std::tuple<const char*, const char*, int> waits[] = {
        {"sqlite:a.db", "a.db", ConnectionString::kDefaultBusyTimeoutMs},
        {"sqlite:a.db?busy_timeout=250", "a.db", 250},
        {"sqlite:/tmp/x?y.db", "/tmp/x?y.db", ConnectionString::kDefaultBusyTimeoutMs},
        {"sqlite:/tmp/x?y.db?busy_timeout=0", "/tmp/x?y.db", 0},
    };
    for (const auto& [text, path, wait] : waits) {
        const auto parsed = ConnectionString::Parse(QString::fromUtf8(text), nullptr);
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(parsed->database, QString::fromUtf8(path)) << text;
        EXPECT_EQ(parsed->busyTimeoutMs, wait) << text;
    }
}

TEST(DataAccessConnectionStrings, PasswordsReadAsStars) {
    const std::pair<const char*, const char*> cases[] = {
        {"postgresql://scott:tiger@db:5432/addresses", "postgresql://scott:***@db:5432/addresses"},
        {"postgres://scott:ti%40g/er@db/x", "postgres://scott:***@db/x"},
        {"postgresql://scott@db/x?sslmode=off&password=tiger&port=1", "postgresql://scott@db/x?sslmode=off&password=***&port=1"},
        {"postgresql://scott@db/x", "postgresql://scott@db/x"},
        {"postgresql://db:5432/x", "postgresql://db:5432/x"},
        {"odbc:DSN=a;UID=scott;PWD=tiger", "odbc:DSN=a;UID=scott;PWD=***"},
        {"odbc:DRIVER={x};pwd={ti;g}}er};Password=tiger;UID=s", "odbc:DRIVER={x};pwd=***;Password=***;UID=s"},
        {"odbc:a", "odbc:a"},
        {"sqlite:/tmp/pwd=x.db", "sqlite:/tmp/pwd=x.db"},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(dataaccess::ConnectionString::WithoutPassword(QString::fromUtf8(text)), QString::fromUtf8(shown)) << text;
    const auto odbc = dataaccess::ConnectionString::Parse(u"odbc:DSN=a;PWD={ti;ger}"_qs, nullptr);
    EXPECT_EQ(odbc->HidePassword(u"login ti;ger failed"_qs), u"login *** failed"_qs);
}

TEST(DataAccessConnectionStrings, FailuresToOpenSayWhy) {
    _Connection* raw = nullptr;
    ASSERT_EQ(CreateConnection(&raw), S_OK);
    ComPtr<_Connection> connection = ComPtr<_Connection>::Attach(raw);
    EXPECT_EQ(connection->Open(Bstr(u"mysql://x/y"_qs), nullptr, nullptr, 0), E_FAIL);
    EXPECT_TRUE(ThreadError::Take().description.contains(u"sqlite:"));
    EXPECT_EQ(connection->Open(Bstr(u"sqlite:/nonexistent-dir/x/y.db"_qs), nullptr, nullptr, 0), E_FAIL);
    const ThreadError error = ThreadError::Take();
    EXPECT_EQ(error.source, u"tessel data access (QSQLITE)");
    EXPECT_FALSE(error.description.isEmpty());
    LONG state = -1;
    connection->get_State(&state);
    EXPECT_EQ(state, adStateClosed);
}

// A server that accepts the connection and never answers: opening fails after the string's
// connect_timeout (libpq waits at least 2 s), and the message names the host and port.
TEST(DataAccessConnectionStrings, ServerThatNeverAnswersTimesOutNamingTheHost) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0); // the system completes the handshake; nobody ever reads
    socklen_t length = sizeof address;
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int port = ntohs(address.sin_port);

    _Connection* raw = nullptr;
    ASSERT_EQ(CreateConnection(&raw), S_OK);
    ComPtr<_Connection> connection = ComPtr<_Connection>::Attach(raw);
    EXPECT_EQ(connection->Open(Bstr(u"postgresql://u@127.0.0.1:%1/x?connect_timeout=2"_qs.arg(port)), nullptr,
                               nullptr, 0),
              E_FAIL);
    const ThreadError error = ThreadError::Take();
    EXPECT_TRUE(error.description.contains(u"127.0.0.1"_qs)) << error.description.toStdString();
    EXPECT_TRUE(error.description.contains(QString::number(port))) << error.description.toStdString();
    EXPECT_TRUE(error.description.contains(u"timeout"_qs)) << error.description.toStdString();
    close(listener);
}

// The PostgreSQL test server over TCP and over ODBC (the dialect follows the DBMS the ODBC driver
// reports): the same statements translate.
TEST(DataAccessPostgreSQLRoutes, TcpAndOdbcReachTheSameDatabase) {
    PgScratchDatabase& pg = ScratchDatabases::Get().postgres;
    if (!pg.Available())
        GTEST_SKIP() << "TESSEL_TEST_PG_URL is not set";
    const int port = pg.Server().port;
    {
        ComPtr<_Connection> socket = OpenConnection(pg.Url());
        Change(socket.Get(), u"drop table if exists routes"_qs);
        Change(socket.Get(), u"create table routes (id integer, parentid integer, name varchar(20))"_qs);
        Change(socket.Get(), u"insert into routes values (1, 0, '根'), (2, 1, '枝')"_qs);
    }
    const QString statement =
        u"select name from routes start with id=2 connect by id = prior parentid order by level desc"_qs;
    const Rows expected{{"根"}, {"枝"}};

    // userId given apart from the string
    _Connection* raw = nullptr;
    ASSERT_EQ(CreateConnection(&raw), S_OK);
    ComPtr<_Connection> tcp = ComPtr<_Connection>::Attach(raw);
    ASSERT_EQ(tcp->Open(Bstr(QStringLiteral("postgresql://127.0.0.1:%1/%2").arg(port).arg(pg.Name())),
                        Bstr(pg.Server().user), nullptr, 0),
              S_OK)
        << ThreadError::Take().description.toStdString();
    tcp->put_CursorLocation(adUseClient);
    EXPECT_EQ(ReadAll(Query(tcp.Get(), statement).Get()), expected);

    if (!QSqlDatabase::isDriverAvailable(u"QODBC"_qs))
        GTEST_SKIP() << "no Qt ODBC driver";
    raw = nullptr;
    ASSERT_EQ(CreateConnection(&raw), S_OK);
    ComPtr<_Connection> odbc = ComPtr<_Connection>::Attach(raw);
    const QString odbcString =
        QStringLiteral("odbc:Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=%1;Database=%2;Uid=%3;")
            .arg(port)
            .arg(pg.Name(), pg.Server().user);
    if (FAILED(odbc->Open(Bstr(odbcString), nullptr, nullptr, 0)))
        GTEST_SKIP() << "no PostgreSQL ODBC driver: " << ThreadError::Take().description.toStdString();
    odbc->put_CursorLocation(adUseClient);
    EXPECT_EQ(ReadAll(Query(odbc.Get(), statement).Get()), expected);
    _Recordset* reading = nullptr;
    EXPECT_EQ(odbc->Execute(Bstr(u"select rownum from routes"_qs), nullptr, adCmdUnspecified, &reading),
              DB_E_ERRORSINCOMMAND);
    EXPECT_EQ(ThreadError::Take().source, u"tessel data access (QODBC)");
}

} // namespace
