/*
 * Builds an in-memory SQLite full-text table from a list of glosses and answers ranked queries
 * from it. The build creates the table, inserts the glosses in one transaction, merges the index
 * and prepares the one SELECT that later searches reuse. A search turns its text into a quoted OR
 * expression, binds it with the limit, and steps through the rows. Owning pointers close the
 * database and finalize statements, and the statements must go first.
 */
#include "bench/engine/peers/fts5_peer.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include "bench/engine/peers/gloss_queries.h"

namespace tolvaran::bench {
namespace {

// sqlite3_close refuses to close a connection that still has unfinalized statements, so statements
// must be destroyed before the database.
struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// sqlite3_errmsg describes the connection's most recent failure, so this has to be called before
// another call on the same connection.
std::unexpected<Error> sqlite_failure(sqlite3* db, std::string_view what) {
  return fail(fmt::format("SQLite, {}: {}", what, sqlite3_errmsg(db)));
}

// The length is passed along, so the view need not end in a zero byte. The null tail pointer means
// that text after the first statement is ignored.
Result<Statement> prepare(sqlite3* db, std::string_view sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK) {
    return sqlite_failure(db, fmt::format("preparing {:?}", sql));
  }
  return Statement(raw);
}

// Suits statements that return no rows: a first step that yields a row counts as a failure.
Result<void> execute(sqlite3* db, std::string_view sql) {
  auto statement = prepare(db, sql);
  if (!statement) return std::unexpected(statement.error());
  if (sqlite3_step(statement->get()) != SQLITE_DONE) return sqlite_failure(db, fmt::format("running {:?}", sql));
  return {};
}

// The OR of the text's words, each a quoted string, so no word acts as an operator.
std::string match_expression(std::string_view text) {
  std::string expression;
  // The words iron and zinc become "iron" OR "zinc".
  for (const std::string& word : gloss_words(text)) {
    if (!expression.empty()) expression += " OR ";
    expression += '"';
    for (const char c : word) {
      expression += c;
      // A quote inside a quoted string is written twice, so a"b becomes "a""b" and does not end
      // the string early.
      if (c == '"') expression += '"';
    }
    expression += '"';
  }
  return expression;
}

class Fts5Peer final : public SearchArm {
 public:
  Fts5Peer(Database db, Statement query) : db_(std::move(db)), query_(std::move(query)) {}

  std::string name() const override { return "fts5"; }
  std::string settings() const override {
    return fmt::format("SQLite {} FTS5, bm25() k1=1.2 b=0.75, porter over unicode61, no stop words, OR",
                       sqlite3_libversion());
  }

  Result<std::vector<ScoredId>> search(std::string_view text, std::size_t k) override {
    std::vector<ScoredId> ids;
    const std::string expression = match_expression(text);
    if (expression.empty()) return ids;
    sqlite3_stmt* query = query_.get();
    // A statement that has been stepped must be reset before new values can be bound, including
    // after a search that failed midway.
    sqlite3_reset(query);
    // SQLITE_TRANSIENT makes SQLite copy the text, since the statement outlives this local string.
    sqlite3_bind_text(query, 1, expression.data(), static_cast<int>(expression.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(query, 2, static_cast<sqlite3_int64>(k));
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(query)) == SQLITE_ROW) {
      // bm25() is negative, the best the lowest.
      ids.push_back({static_cast<std::uint32_t>(sqlite3_column_int64(query, 0)), -sqlite3_column_double(query, 1)});
    }
    // The loop also ends on an error, so only SQLITE_DONE means that the rows are complete;
    // otherwise those already gathered are discarded.
    if (step != SQLITE_DONE) return sqlite_failure(db_.get(), "searching");
    return ids;
  }

 private:
  // Members are destroyed in reverse order, so declaring the database first lets the statement be
  // finalized before the connection closes.
  Database db_;
  Statement query_;
};

}  // namespace

Result<std::unique_ptr<SearchArm>> build_fts5_peer(const std::vector<std::string>& glosses) {
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open(":memory:", &raw);
  // Takes ownership before the result is checked, because sqlite3_open can hand back a handle that
  // needs closing even when it fails.
  Database db(raw);
  if (opened != SQLITE_OK) return fail("SQLite: cannot open an in-memory database");
  if (auto made = execute(db.get(), "CREATE VIRTUAL TABLE glosses USING fts5(gloss, tokenize = 'porter unicode61')");
      !made) {
    return std::unexpected(made.error());
  }
  // Without an explicit transaction each insert would commit on its own.
  if (auto begun = execute(db.get(), "BEGIN"); !begun) return std::unexpected(begun.error());
  auto insert = prepare(db.get(), "INSERT INTO glosses(rowid, gloss) VALUES (?1, ?2)");
  if (!insert) return std::unexpected(insert.error());
  for (std::size_t i = 0; i < glosses.size(); ++i) {
    sqlite3_stmt* statement = insert->get();
    sqlite3_reset(statement);
    // Row ids start at 1: glosses[0] is stored as row 1, and searches report that number as its
    // id.
    sqlite3_bind_int64(statement, 1, static_cast<sqlite3_int64>(i + 1));
    // SQLITE_STATIC avoids a copy; the caller's strings stay unchanged until the statement is
    // finalized below.
    sqlite3_bind_text(statement, 2, glosses[i].data(), static_cast<int>(glosses[i].size()), SQLITE_STATIC);
    if (sqlite3_step(statement) != SQLITE_DONE) return sqlite_failure(db.get(), "inserting a gloss");
  }
  // This resets the owning pointer, which finalizes the insert statement before the commit; it is
  // not sqlite3_reset.
  insert->reset();
  if (auto committed = execute(db.get(), "COMMIT"); !committed) return std::unexpected(committed.error());
  // Merges the segments the inserts left, as an index built once and then searched would be.
  if (auto optimised = execute(db.get(), "INSERT INTO glosses(glosses) VALUES ('optimize')"); !optimised) {
    return std::unexpected(optimised.error());
  }
  // Ascending order puts the best first, since a better bm25() score is lower. The expression and
  // the limit are left as parameters so each search can rebind them.
  auto query = prepare(db.get(), "SELECT rowid, bm25(glosses) AS score FROM glosses WHERE glosses MATCH ?1 ORDER BY score LIMIT ?2");
  if (!query) return std::unexpected(query.error());
  return std::unique_ptr<SearchArm>(std::make_unique<Fts5Peer>(std::move(db), std::move(*query)));
}

}  // namespace tolvaran::bench
