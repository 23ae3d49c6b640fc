#pragma once
// A small SQLite layer: one connection, cached prepared statements, values always bound (never spliced
// into SQL text), errors as exceptions so a request's transaction rolls back as a whole.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace devserver {

// Binary bytes to bind as a blob rather than as text.
struct Blob {
    std::string_view bytes;
};

class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Db {
public:
    Db() = default;
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    ~Db();

    // Opens (creating) the database file; ":memory:" gives a private in-memory database.
    void open(const std::string& path);
    void close();
    void exec(const char* sql);
    std::int64_t lastInsertId() const;
    int changes() const;
    bool inTransaction() const;

    sqlite3_stmt* statement(const char* sql);  // cached by SQL text
    [[noreturn]] void fail(const char* what) const;

private:
    sqlite3* m_db = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> m_cache;
};

// One use of a cached statement: bind, step, read columns; reset when it goes out of scope.
class Query {
public:
    Query(Db& db, const char* sql);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    template <class... A>
    Query& bind(const A&... args) {
        int index = 1;
        (bindOne(index++, args), ...);
        return *this;
    }

    // True while a row is available.
    bool step();
    // Runs a statement that returns no rows.
    void run();

    std::int64_t i64(int col) const;
    int i32(int col) const;
    double real(int col) const;
    std::string text(int col) const;
    std::string blob(int col) const;
    bool isNull(int col) const;

private:
    void bindOne(int index, std::int64_t v);
    void bindOne(int index, std::uint64_t v) { bindOne(index, static_cast<std::int64_t>(v)); }
    void bindOne(int index, int v) { bindOne(index, static_cast<std::int64_t>(v)); }
    void bindOne(int index, unsigned v) { bindOne(index, static_cast<std::int64_t>(v)); }
    void bindOne(int index, long long v) { bindOne(index, static_cast<std::int64_t>(v)); }
    void bindOne(int index, bool v) { bindOne(index, static_cast<std::int64_t>(v ? 1 : 0)); }
    void bindOne(int index, double v);
    void bindOne(int index, std::string_view v);
    void bindOne(int index, const std::string& v) { bindOne(index, std::string_view(v)); }
    void bindOne(int index, const char* v) { bindOne(index, std::string_view(v)); }
    void bindOne(int index, Blob v);

    Db& m_db;
    sqlite3_stmt* m_stmt;
};

// BEGIN IMMEDIATE on construction; rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Db& db);
    ~Transaction();
    void commit();

private:
    Db& m_db;
    bool m_done = false;
};

}  // namespace devserver
