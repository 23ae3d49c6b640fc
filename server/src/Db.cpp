/*
 * Wraps one SQLite connection so that callers bind values, step through rows and get a DbError
 * when SQLite reports a failure. Statements are prepared once and kept in m_cache, and a Query
 * borrows one for its lifetime and hands it back reset. A Transaction spans several queries and
 * undoes them unless commit succeeds. Open the database before building a Query or a Transaction,
 * and let both end before it is closed.
 */
#include "Db.h"

#include <sqlite3.h>

namespace devserver {

Db::~Db() { close(); }

void Db::open(const std::string& path) {
    close();
    const int rc = sqlite3_open_v2(path.c_str(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually leaves a handle behind even when opening fails. The message has to be
        // read from it before close releases it.
        const std::string why = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        close();
        throw DbError("cannot open database " + path + ": " + why);
    }
    sqlite3_busy_timeout(m_db, 2000);
    sqlite3_extended_result_codes(m_db, 1);
}

void Db::close() {
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones. A second call finds an empty cache and a null handle and does nothing.
    for (auto& [sql, stmt] : m_cache) sqlite3_finalize(stmt);
    m_cache.clear();
    if (m_db) sqlite3_close(m_db);
    m_db = nullptr;
}

void Db::fail(const char* what) const {
    throw DbError(std::string(what) + ": " + (m_db ? sqlite3_errmsg(m_db) : "no database"));
}

void Db::exec(const char* sql) {
    char* msg = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        const std::string why = msg ? msg : "unknown error";
        sqlite3_free(msg);
        throw DbError("sql failed: " + why);
    }
}

std::int64_t Db::lastInsertId() const { return sqlite3_last_insert_rowid(m_db); }
int Db::changes() const { return sqlite3_changes(m_db); }
// SQLite switches autocommit off from BEGIN until COMMIT or ROLLBACK, so autocommit being off
// means a transaction is open.
bool Db::inTransaction() const { return m_db && !sqlite3_get_autocommit(m_db); }

sqlite3_stmt* Db::statement(const char* sql) {
    // Two live Query objects with the same SQL text share one statement, so the inner one would
    // reset the outer one's rows. Nested queries need different text.
    const auto it = m_cache.find(sql);
    if (it != m_cache.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
        fail("prepare");
    m_cache.emplace(sql, stmt);
    return stmt;
}

Query::Query(Db& db, const char* sql) : m_db(db), m_stmt(db.statement(sql)) {}

Query::~Query() {
    // The reset ends the read that the statement holds open, and the cleared bindings keep old
    // values out of its next use.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

void Query::bindOne(int index, std::int64_t v) {
    if (sqlite3_bind_int64(m_stmt, index, v) != SQLITE_OK) m_db.fail("bind");
}

void Query::bindOne(int index, double v) {
    if (sqlite3_bind_double(m_stmt, index, v) != SQLITE_OK) m_db.fail("bind");
}

void Query::bindOne(int index, std::string_view v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string may be gone before step
    // runs.
    if (sqlite3_bind_text64(m_stmt, index, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK)
        m_db.fail("bind");
}

void Query::bindOne(int index, Blob v) {
    if (sqlite3_bind_blob64(m_stmt, index, v.bytes.data(), v.bytes.size(), SQLITE_TRANSIENT) != SQLITE_OK)
        m_db.fail("bind");
}

bool Query::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    m_db.fail("step");
}

void Query::run() {
    while (step()) {
    }
}

std::int64_t Query::i64(int col) const { return sqlite3_column_int64(m_stmt, col); }
int Query::i32(int col) const { return sqlite3_column_int(m_stmt, col); }
double Query::real(int col) const { return sqlite3_column_double(m_stmt, col); }
bool Query::isNull(int col) const { return sqlite3_column_type(m_stmt, col) == SQLITE_NULL; }

std::string Query::text(int col) const {
    const unsigned char* p = sqlite3_column_text(m_stmt, col);
    // The length is asked for after the text, because fetching the text may convert the value and
    // change its size. NULL gives an empty string; use isNull to tell them apart.
    const int n = sqlite3_column_bytes(m_stmt, col);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string();
}

std::string Query::blob(int col) const {
    const void* p = sqlite3_column_blob(m_stmt, col);
    const int n = sqlite3_column_bytes(m_stmt, col);
    return p ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string();
}

Transaction::Transaction(Db& db) : m_db(db) { m_db.exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
    if (!m_done) {
        try {
            m_db.exec("ROLLBACK");
        } catch (const DbError&) {
            // The connection already ended the transaction (a failed statement may do so).
        }
    }
}

void Transaction::commit() {
    m_db.exec("COMMIT");
    // Set after COMMIT has succeeded. If it throws, m_done stays false and the destructor still
    // rolls back.
    m_done = true;
}

}  // namespace devserver
