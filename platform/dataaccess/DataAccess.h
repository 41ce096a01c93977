// The data-access objects the database wrappers run on: a Connection and a Recordset with the
// operations, enumerations and failure contract of the platform's data-access library, implemented
// over Qt SQL in libtessel-dataaccess.so. Every method returns an HRESULT; a failure also leaves an error
// object (source: our provider's name and the driver, description: the database's own message) on
// the calling thread, which ThrowIfFailed turns into a ComError.
#pragma once

#include "platform/dataaccess/DataAccessApi.h"
#include "platform/automation/Automation.h"

#include <QString>

// CursorLocationEnum
enum : LONG { adUseServer = 2, adUseClient = 3 };
// CursorTypeEnum
enum : LONG { adOpenForwardOnly = 0, adOpenKeyset = 1, adOpenDynamic = 2, adOpenStatic = 3 };
// LockTypeEnum
enum : LONG { adLockReadOnly = 1 };
// CommandTypeEnum / ExecuteOptionEnum
enum : LONG { adCmdUnspecified = -1, adCmdText = 1, adExecuteNoRecords = 0x80 };
// ObjectStateEnum
enum : LONG { adStateClosed = 0, adStateOpen = 1 };

// A statement the database rejects (the provider's "errors in command").
#define DB_E_ERRORSINCOMMAND ((HRESULT)0x80040E14L)

struct _Recordset;

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif
// The connection. QueryInterface answers IUnknown, IDispatch and _Connection; anything else
// E_NOINTERFACE. Its IDispatch offers no members of its own (late binding is not needed here).
struct _Connection : IDispatch {
    virtual HRESULT get_State(LONG* state) = 0;
    virtual HRESULT get_CursorLocation(LONG* location) = 0;
    virtual HRESULT put_CursorLocation(LONG location) = 0;
    // Opens from a connection string:
    //   sqlite:PATH                                    an SQLite file (created when missing)
    //   postgresql://user:password@host:port/dbname    PostgreSQL in libpq's URI form (postgres://
    //                                                  too); every part may be left out, and
    //   postgresql://user@/dbname?host=/socket/dir&port=N   names a local socket directory; other
    //                                                  ?key=value pairs (sslmode=...) go to libpq
    //   odbc:DRIVER={PostgreSQL Unicode};SERVER=...;   an ODBC connection string; the dialect follows
    //                                                  the DBMS the driver reports (Oracle: untouched)
    // userId and password, when not empty, take the place of those in the string. Statements are
    // translated from the Oracle dialect for SQLite and PostgreSQL; on SQLite a sequence NAME is a
    // one-row table NAME(last_value) holding the value last drawn, and an empty text reads as NULL
    // there and on PostgreSQL, as Oracle stores it. Qt loads its SQL drivers only once a
    // QCoreApplication exists.
    virtual HRESULT Open(BSTR connectionString, BSTR userId, BSTR password, LONG options) = 0;
    // Runs one statement in the Oracle dialect. For a select (options adCmdUnspecified or adCmdText)
    // *result receives a reading; with adExecuteNoRecords it receives null. recordsAffected (may be
    // null) receives VT_I4 with the count of rows changed. A block of writes, begin stmt; stmt; end;
    // (see StatementBlock), runs as one statement on a server; its recordsAffected is -1.
    virtual HRESULT Execute(BSTR commandText, VARIANT* recordsAffected, LONG options, _Recordset** result) = 0;
    virtual HRESULT BeginTrans(LONG* transactionLevel) = 0;
    virtual HRESULT CommitTrans() = 0;
    virtual HRESULT RollbackTrans() = 0;
    virtual HRESULT Close() = 0;
};

// A reading of one select. QueryInterface answers IUnknown, IDispatch and _Recordset.
struct _Recordset : IDispatch {
    virtual HRESULT get_CursorLocation(LONG* location) = 0;
    virtual HRESULT put_CursorLocation(LONG location) = 0;
    // source: VT_BSTR statement text; activeConnection: VT_DISPATCH of a _Connection.
    // A client-side reading (adUseClient) holds all its rows once opened, so statements run while it
    // is read never change what it returns; a server-side forward-only one may stream.
    virtual HRESULT Open(VARIANT source, VARIANT activeConnection, LONG cursorType, LONG lockType,
                         LONG options) = 0;
    virtual HRESULT get_EOF(VARIANT_BOOL* eof) = 0; // VARIANT_TRUE when there is no current row
    virtual HRESULT MoveNext() = 0;
    virtual HRESULT MoveFirst() = 0;
    virtual HRESULT get_RecordCount(LONG* count) = 0; // -1 when the driver cannot tell without reading
    virtual HRESULT get_FieldCount(LONG* count) = 0;
    // Fields->Item(index)->Value: index is VT_I2 (0-based position in the select list); the value of
    // the current row as a variant, VT_NULL for NULL. Fails when there is no current row.
    virtual HRESULT GetFieldValue(VARIANT index, VARIANT* value) = 0;
    virtual HRESULT get_State(LONG* state) = 0;
    virtual HRESULT put_Sort(BSTR criteria) = 0;
    virtual HRESULT Close() = 0;
};
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// {5B9F6A31-0C1E-4E52-9A6D-7E3C21D40A01}
inline constexpr IID IID__Connection = {0x5B9F6A31, 0x0C1E, 0x4E52, {0x9A, 0x6D, 0x7E, 0x3C, 0x21, 0xD4, 0x0A, 0x01}};
// {5B9F6A31-0C1E-4E52-9A6D-7E3C21D40A02}
inline constexpr IID IID__Recordset = {0x5B9F6A31, 0x0C1E, 0x4E52, {0x9A, 0x6D, 0x7E, 0x3C, 0x21, 0xD4, 0x0A, 0x02}};

// A new, unopened connection object (the holder's own, before a host attaches one).
DATAACCESS_API HRESULT CreateConnection(_Connection** connection);
// A new, unopened reading.
DATAACCESS_API HRESULT CreateRecordset(_Recordset** recordset);
// Wraps a Qt SQL connection the host has already opened (by its Qt connection name). The Oracle
// dialect is translated for the driver the connection uses.
DATAACCESS_API HRESULT WrapQtConnection(const QString& qtConnectionName, _Connection** connection);
