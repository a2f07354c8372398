/*
 * Runs SQL on one SQLite connection and hands the results back as detached values. A call locks
 * the recursive mutex, prepare() compiles and binds, and the statement is stepped to its end and
 * finalized before the call returns. Db::open must come first, since prepare() throws without a
 * connection. Transaction holds the same mutex for its lifetime, so other threads wait while its
 * own thread goes on calling exec and query.
 */
#include "db.h"

namespace quorvanta::service {

std::string Row::text(int i) const {
  const auto& v = values_.at(i);
  if (auto s = std::get_if<std::string>(&v)) return *s;
  if (auto n = std::get_if<std::int64_t>(&v)) return std::to_string(*n);
  if (auto d = std::get_if<double>(&v)) return std::to_string(*d);
  return {};
}

std::optional<std::string> Row::optText(int i) const {
  if (isNull(i)) return std::nullopt;
  return text(i);
}

// Reals are cut toward zero. Text is read up to its first non-digit, so "12abc" gives 12; text
// without a leading number, or out of range, gives 0.
std::int64_t Row::integer(int i) const {
  const auto& v = values_.at(i);
  if (auto n = std::get_if<std::int64_t>(&v)) return *n;
  if (auto d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d);
  if (auto s = std::get_if<std::string>(&v)) {
    try {
      return std::stoll(*s);
    } catch (...) { return 0; }
  }
  return 0;
}

double Row::real(int i) const {
  const auto& v = values_.at(i);
  if (auto d = std::get_if<double>(&v)) return *d;
  if (auto n = std::get_if<std::int64_t>(&v)) return static_cast<double>(*n);
  return 0.0;
}

Db::~Db() { close(); }

void Db::open(const std::filesystem::path& file) {
  std::lock_guard lock(mutex_);
  close();
  if (sqlite3_open_v2(file.string().c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    // The message belongs to the connection, so it is copied before close() releases it.
    std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
    close();
    throw DbError("cannot open database " + file.string() + ": " + msg);
  }
  sqlite3_busy_timeout(db_, 5000);
  exec("PRAGMA journal_mode=WAL");
  // SQLite keeps this setting per connection, so it has to be repeated at each open.
  exec("PRAGMA foreign_keys=ON");
}

void Db::close() {
  std::lock_guard lock(mutex_);
  if (db_) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
}

// The caller must hold the mutex and finalize the returned statement.
sqlite3_stmt* Db::prepare(std::string_view sql, const std::vector<DbValue>& params) {
  if (!db_) throw DbError("database is not open");
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
    throw DbError(std::string("prepare failed: ") + sqlite3_errmsg(db_));
  }
  for (std::size_t i = 0; i < params.size(); ++i) {
    const int idx = static_cast<int>(i + 1);
    const auto& p = params[i];
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::monostate>(p)) {
      rc = sqlite3_bind_null(stmt, idx);
    } else if (auto n = std::get_if<std::int64_t>(&p)) {
      rc = sqlite3_bind_int64(stmt, idx, *n);
    } else if (auto d = std::get_if<double>(&p)) {
      rc = sqlite3_bind_double(stmt, idx, *d);
    } else {
      const auto& s = std::get<std::string>(p);
      // SQLITE_TRANSIENT makes SQLite copy the text, so params need not outlive this call.
      rc = sqlite3_bind_text(stmt, idx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) {
      sqlite3_finalize(stmt);
      throw DbError(std::string("bind failed: ") + sqlite3_errmsg(db_));
    }
  }
  return stmt;
}

int Db::exec(std::string_view sql, const std::vector<DbValue>& params) {
  std::lock_guard lock(mutex_);
  sqlite3_stmt* stmt = prepare(sql, params);
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {}
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) throw DbError(std::string("step failed: ") + sqlite3_errmsg(db_));
  // The count is meaningful only after INSERT, UPDATE or DELETE; other statements leave the
  // previous count standing.
  return sqlite3_changes(db_);
}

std::vector<Row> Db::query(std::string_view sql, const std::vector<DbValue>& params) {
  std::lock_guard lock(mutex_);
  sqlite3_stmt* stmt = prepare(sql, params);
  std::vector<Row> rows;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const int n = sqlite3_column_count(stmt);
    std::vector<DbValue> values;
    values.reserve(n);
    for (int i = 0; i < n; ++i) {
      switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_NULL: values.emplace_back(std::monostate{}); break;
        case SQLITE_INTEGER: values.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(stmt, i))); break;
        case SQLITE_FLOAT: values.emplace_back(sqlite3_column_double(stmt, i)); break;
        default: {
          // The text is fetched before its byte count, because fetching may convert the value and
          // change its length.
          const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
          values.emplace_back(std::string(t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, i))));
        }
      }
    }
    rows.emplace_back(std::move(values));
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) throw DbError(std::string("step failed: ") + sqlite3_errmsg(db_));
  return rows;
}

std::optional<Row> Db::queryOne(std::string_view sql, const std::vector<DbValue>& params) {
  auto rows = query(sql, params);
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

// The lock is taken before BEGIN. SQLite does not nest BEGIN, so a second Transaction on the same
// thread throws.
Transaction::Transaction(Db& db) : db_(db), lock_(db.mutex()) { db_.exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  if (!done_) {
    try {
      db_.exec("ROLLBACK");
    } catch (...) {}
  }
}

void Transaction::commit() {
  db_.exec("COMMIT");
  // Reached only if COMMIT succeeded; otherwise the destructor rolls back.
  done_ = true;
}

}  // namespace quorvanta::service
