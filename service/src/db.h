// Thin SQLite wrapper: one connection guarded by a mutex, prepared statements only.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorvanta::service {

class DbError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A bound value: null, integer, real or text.
using DbValue = std::variant<std::monostate, std::int64_t, double, std::string>;

struct DbNull {};

class Row {
 public:
  explicit Row(std::vector<DbValue> values) : values_(std::move(values)) {}
  bool isNull(int i) const { return std::holds_alternative<std::monostate>(values_.at(i)); }
  std::string text(int i) const;
  std::optional<std::string> optText(int i) const;
  std::int64_t integer(int i) const;
  double real(int i) const;
  std::size_t size() const { return values_.size(); }

 private:
  std::vector<DbValue> values_;
};

class Db {
 public:
  Db() = default;
  ~Db();
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  void open(const std::filesystem::path& file);
  void close();

  // Runs one statement with bound parameters (?1, ?2, ... in order). Returns the changed rows.
  int exec(std::string_view sql, const std::vector<DbValue>& params = {});
  std::vector<Row> query(std::string_view sql, const std::vector<DbValue>& params = {});
  std::optional<Row> queryOne(std::string_view sql, const std::vector<DbValue>& params = {});

  // Serialises compound work: hold the lock while calling exec/query (re-entrant).
  std::recursive_mutex& mutex() { return mutex_; }

 private:
  sqlite3_stmt* prepare(std::string_view sql, const std::vector<DbValue>& params);
  sqlite3* db_ = nullptr;
  std::recursive_mutex mutex_;
};

// Helpers for optional values.
inline DbValue dbText(const std::optional<std::string>& v) { return v ? DbValue(*v) : DbValue(std::monostate{}); }

// RAII transaction on a Db (BEGIN IMMEDIATE ... COMMIT, rolled back unless committed).
class Transaction {
 public:
  explicit Transaction(Db& db);
  ~Transaction();
  void commit();

 private:
  Db& db_;
  std::unique_lock<std::recursive_mutex> lock_;
  bool done_ = false;
};

}  // namespace quorvanta::service
