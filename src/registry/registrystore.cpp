// The SQLite registry store: schema, handles, and one transaction per registry call.
#include "registry/registrystore.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/codepage.h"
#include "platform/ownfolder.h"

namespace {

// Must match the id that kSchema gives the HKEY_LOCAL_MACHINE row; KeyId hands it out without a
// lookup.
constexpr std::int64_t kRootId = 1;
constexpr int kBusyLimitMs = 4000;
// Counted in CP932 bytes for each path component, not in characters: 127 double-byte characters
// fit, 128 do not.
constexpr std::size_t kMaxKeyNameBytes = 255;

// The schema is created by whichever process opens the file first; root rows are fixed.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS reg_keys("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " parent INTEGER NOT NULL,"
    " name BLOB NOT NULL,"
    " fold BLOB NOT NULL,"
    " UNIQUE(parent, fold));"
    "CREATE TABLE IF NOT EXISTS reg_values("
    " key INTEGER NOT NULL,"
    " name BLOB NOT NULL,"
    " fold BLOB NOT NULL,"
    " type INTEGER NOT NULL,"
    " data BLOB NOT NULL,"
    " PRIMARY KEY(key, fold));"
    "INSERT OR IGNORE INTO reg_keys(id, parent, name, fold)"
    " VALUES(1, 0, 'HKEY_LOCAL_MACHINE', 'HKEY_LOCAL_MACHINE');";

// The low byte is SQLite's primary code, so extended codes land on the same case:
// SQLITE_READONLY_DBMOVED is 1032, and 1032 & 0xFF is 8, SQLITE_READONLY. Whatever is not listed,
// SQLITE_BUSY included, becomes ERROR_BADDB.
std::int32_t FromSqlite(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
      return ERROR_SUCCESS;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
    case SQLITE_AUTH:
      return ERROR_ACCESS_DENIED;
    default:
      return ERROR_BADDB;
  }
}

// The ANSI calls see a name only up to its first zero byte.
std::string_view UpToZero(std::string_view s) {
  auto z = s.find('\0');
  return z == std::string_view::npos ? s : s.substr(0, z);
}

// Splits a key path at backslashes that are not trail bytes of a double-byte character.
// One trailing backslash is accepted; an empty component anywhere else is a bad path.
std::int32_t SplitKeyPath(std::string_view path, std::vector<std::string>* parts) {
  path = UpToZero(path);
  parts->clear();
  // An empty path is valid and gives no parts, which callers take as the starting key itself.
  if (path.empty()) return ERROR_SUCCESS;
  std::string current;
  for (std::string_view ch : Cp932Chars(path)) {
    if (ch == "\\") {
      if (current.empty()) return ERROR_BAD_PATHNAME;
      parts->push_back(std::move(current));
      // A moved-from string has unspecified content, so it is emptied before the next component is
      // gathered.
      current.clear();
      continue;
    }
    current += ch;
  }
  if (!current.empty()) parts->push_back(std::move(current));
  for (const auto& p : *parts)
    if (p.size() > kMaxKeyNameBytes) return ERROR_INVALID_PARAMETER;
  return ERROR_SUCCESS;
}

// A file with no write permission bit at all counts as read-only even for a user (root)
// whom the system would let write it, so that "marked read-only" means the same for all.
bool FileMarkedReadOnly(const std::string& path) {
  struct stat st {};
  // A file that cannot be examined is not called read-only here; Connect goes on and lets the open
  // itself decide.
  if (::stat(path.c_str(), &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) return true;
  // Mode 0444 & 0222 is 0 and counts as read-only; 0644 & 0222 leaves 0200 and goes on to the
  // access check.
  if ((st.st_mode & 0222) == 0) return true;
  return ::access(path.c_str(), R_OK | W_OK) != 0;
}

// Only ENOENT counts as missing. Another failure, such as a folder that may not be searched, must
// not make Connect drop its connection and all handles.
bool FileMissing(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) != 0 && errno == ENOENT;
}

}  // namespace

// Builds the case-insensitive form by which keys and values are matched, while the given spelling
// is stored beside it. Only letters change and the length stays the same. The result is saved in
// the fold columns under unique constraints, so a changed rule would no longer find rows that were
// stored under the old one.
std::string FoldRegistryName(std::string_view name) {
  std::string out(name);
  for (std::size_t i = 0; i < out.size(); i += Cp932CharLength(out, i)) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    // Two-byte characters are handled apart, because a trail byte can have the value of an ASCII
    // letter and must not be folded as one.
    if (Cp932CharLength(out, i) == 2) {
      unsigned char t = static_cast<unsigned char>(out[i + 1]);
      // The lead byte stays and the trail byte moves: 0x82 0x81 becomes 0x82 0x60, and 0x82 0x9A
      // becomes 0x82 0x79.
      if (c == 0x82 && t >= 0x81 && t <= 0x9A) {
        t -= 0x21;  // full-width a..z
      } else if (c == 0x83 && t >= 0xBF && t <= 0xD6) {
        t -= 0x20;  // Greek
      } else if (c == 0x84 && t >= 0x70 && t <= 0x7E) {
        t -= 0x30;  // Cyrillic, before the gap at 0x7F
      } else if (c == 0x84 && t >= 0x80 && t <= 0x91) {
        // Lower case skips 0x7F but upper case has no such gap, so the distance grows by one: 0x7E
        // maps to 0x4E and 0x80 to 0x4F.
        t -= 0x31;
      }
      out[i + 1] = static_cast<char>(t);
      continue;
    }
    if (c >= 'a' && c <= 'z') out[i] = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string DefaultRegistryStorePath() {
  std::string base;
  // A relative XDG_CONFIG_HOME is ignored, as the base directory rules ask. Without a usable HOME
  // either, the path is relative to the working directory.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::string(home) + "/.config";
  } else {
    base = ".config";
  }
  return base + "/tavicust/registry.sqlite";
}

// ---------------------------------------------------------------------------

struct SqliteRegistryStore::Db {
  sqlite3* handle = nullptr;
  ~Db() {
    // SQLite usually hands out a handle even when opening fails, so a failed Connect also has to
    // close it.
    if (handle) sqlite3_close_v2(handle);
  }

  // A prepared statement that finalizes itself.
  struct Stmt {
    sqlite3_stmt* s = nullptr;
    int rc = SQLITE_OK;
    // A failed prepare is kept in rc and leaves s null. Binding to a null statement only returns
    // an error, so callers may bind without checking and meet the failure in Step.
    Stmt(sqlite3* db, const char* sql) { rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Stmt() { sqlite3_finalize(s); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    // Bind positions count from 1, while the column positions in ColInt and ColBlob count from 0.
    void Int(int i, std::int64_t v) { sqlite3_bind_int64(s, i, v); }
    void Blob(int i, std::string_view v) {
      // A null pointer would bind NULL instead of an empty blob.
      static const char kEmpty = 0;
      // SQLITE_TRANSIENT makes SQLite copy the bytes at once. Callers pass temporaries such as the
      // result of FoldRegistryName, which are gone before Step runs.
      sqlite3_bind_blob(s, i, v.empty() ? &kEmpty : v.data(), static_cast<int>(v.size()),
                        SQLITE_TRANSIENT);
    }
    int Step() { return rc == SQLITE_OK ? sqlite3_step(s) : rc; }
    std::int64_t ColInt(int i) { return sqlite3_column_int64(s, i); }
    std::string ColBlob(int i) {
      // The blob is fetched before its length, the order SQLite advises. A blob of length zero
      // comes back as a null pointer and becomes an empty string.
      const void* p = sqlite3_column_blob(s, i);
      int n = sqlite3_column_bytes(s, i);
      return p && n > 0 ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(n))
                        : std::string();
    }
  };

  // One transaction; rolled back unless committed. Writers take the write lock at once
  // so two processes queue on the busy timeout instead of failing on a lock upgrade.
  struct Txn {
    sqlite3* db;
    int rc;
    bool done = false;
    Txn(sqlite3* d, bool write) : db(d) {
      rc = sqlite3_exec(db, write ? "BEGIN IMMEDIATE" : "BEGIN", nullptr, nullptr, nullptr);
      // When BEGIN fails there is nothing to roll back, so the destructor is told to do nothing.
      // Callers must check rc before they use the transaction.
      done = rc != SQLITE_OK;
    }
    std::int32_t Commit() {
      // Set before COMMIT because a failed commit is rolled back right here; the destructor must
      // not do it again.
      done = true;
      int c = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      if (c != SQLITE_OK) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        // A failed commit must not be reported as success, whatever FromSqlite makes of its code.
        return FromSqlite(c) == ERROR_SUCCESS ? ERROR_BADDB : FromSqlite(c);
      }
      return ERROR_SUCCESS;
    }
    ~Txn() {
      // This ends every early return after BEGIN. Statements declared after the transaction are
      // destroyed first, so they are finalized by the time ROLLBACK runs.
      if (!done) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
  };

  // Tells whether the row behind a handle still exists, as another handle or process may have
  // deleted it. On false, SQLITE_DONE in rc means the key is gone and anything else is a database
  // error. AUTOINCREMENT does not give out a deleted id again, so an old handle cannot come to
  // mean a newer key.
  bool KeyAlive(std::int64_t id, int* rc) {
    Stmt st(handle, "SELECT 1 FROM reg_keys WHERE id = ?");
    st.Int(1, id);
    *rc = st.Step();
    return *rc == SQLITE_ROW;
  }

  // Child id, 0 when there is none.
  std::int64_t Child(std::int64_t parent, std::string_view fold, int* rc) {
    Stmt st(handle, "SELECT id FROM reg_keys WHERE parent = ? AND fold = ?");
    st.Int(1, parent);
    st.Blob(2, fold);
    *rc = st.Step();
    // 0 also comes back after an error, so callers must look at rc to tell a missing child from a
    // failed query.
    return *rc == SQLITE_ROW ? st.ColInt(0) : 0;
  }
};

SqliteRegistryStore::SqliteRegistryStore(std::string path)
    : path_(path.empty() ? DefaultRegistryStorePath() : std::move(path)) {}

// Defined here because Db is complete only in this file, and destroying the owned Db needs the
// complete type.
SqliteRegistryStore::~SqliteRegistryStore() = default;

// SQLite calls this while a lock is held elsewhere: 1 means try again, 0 makes the waiting call
// fail with SQLITE_BUSY. Once the limit is passed down_ is set, and from then on Connect and Ready
// answer ERROR_REGISTRY_IO_FAILED without touching the file.
int SqliteRegistryStore::BusyWait(void* self, int attempt) {
  auto* store = static_cast<SqliteRegistryStore*>(self);
  // Another process holds the file: wait a little, then give up on the store for the rest
  // of the action rather than keep every later call waiting as well.
  // Short naps: a writer that commits and begins again at once would otherwise get the
  // file every time the waiter sleeps.
  auto now = std::chrono::steady_clock::now();
  // attempt starts at 0 for each new lock wait, so the limit of 4000 ms applies to a single wait
  // and not to the sum of them.
  if (attempt == 0) store->busySince_ = now;
  if (now - store->busySince_ >= std::chrono::milliseconds(kBusyLimitMs)) {
    store->down_ = true;
    return 0;
  }
  sqlite3_sleep(1);
  return 1;
}

// Open calls this each time, even when connected, so that a file that was removed or made
// read-only is noticed. The file checks therefore come before the early return for an existing
// connection.
std::int32_t SqliteRegistryStore::Connect() {
  if (down_) return ERROR_REGISTRY_IO_FAILED;
  if (FileMissing(path_)) {
    // The file went away under an open connection: start a new one, and let no handle
    // point into the old file.
    db_.reset();
    handles_.clear();
    // The record's folder is private to the user, as the base directory rules ask.
    const std::string folder = std::filesystem::path(path_).parent_path().string();
    if (!folder.empty()) MakeOwnFolders(std::filesystem::absolute(folder).string());
  } else if (FileMarkedReadOnly(path_)) {
    return ERROR_ACCESS_DENIED;
  }
  if (db_) return ERROR_SUCCESS;

  // The connection stays local until the schema is committed. Any failure before that closes it
  // and leaves db_ empty, so a later call starts afresh.
  auto db = std::make_unique<Db>();
  int rc = sqlite3_open_v2(path_.c_str(), &db->handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           nullptr);
  if (rc != SQLITE_OK) return ERROR_ACCESS_DENIED;
  // SQLite may fall back to read-only access when the file cannot be written, and still report a
  // successful open.
  if (sqlite3_db_readonly(db->handle, "main") != 0) return ERROR_ACCESS_DENIED;
  // Installed before the first transaction, so that creating the schema waits for other processes
  // too. SQLite keeps the this pointer, so the store must stay at its address while connected.
  sqlite3_busy_handler(db->handle, &SqliteRegistryStore::BusyWait, this);
  sqlite3_exec(db->handle, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
  {
    // Taken as a writer at once, so processes that open a new file together run the schema one
    // after the other. Its IF NOT EXISTS and OR IGNORE make the later runs change nothing.
    Db::Txn txn(db->handle, true);
    if (txn.rc != SQLITE_OK) return FromSqlite(txn.rc);
    rc = sqlite3_exec(db->handle, kSchema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
      return FromSqlite(rc) == ERROR_ACCESS_DENIED ? ERROR_ACCESS_DENIED : ERROR_BADDB;
    if (std::int32_t c = txn.Commit(); c != ERROR_SUCCESS) return c;
  }
  db_ = std::move(db);
  return ERROR_SUCCESS;
}

// The predefined root may be used before any open has connected.
std::int32_t SqliteRegistryStore::Ready() {
  if (down_) return ERROR_REGISTRY_IO_FAILED;
  return db_ ? ERROR_SUCCESS : Connect();
}

// Resolves a handle from memory alone. The root needs no table entry, and a known handle may still
// stand for a deleted key, which is why callers go on to KeyAlive.
std::int32_t SqliteRegistryStore::KeyId(HKEY key, std::int64_t* id) const {
  if (key == HKEY_LOCAL_MACHINE) {
    *id = kRootId;
    return ERROR_SUCCESS;
  }
  auto it = handles_.find(key);
  if (it == handles_.end()) return ERROR_INVALID_HANDLE;
  *id = it->second;
  return ERROR_SUCCESS;
}

HKEY SqliteRegistryStore::NewHandle(std::int64_t id) {
  // Handles below the predefined roots' range, never reused while open.
  while (handles_.contains(nextHandle_) || nextHandle_ >= 0x80000000u || nextHandle_ == 0) {
    // Moves on in steps of 4 and starts again at 0x100 on reaching the roots' range. 0 is skipped
    // because Open sets a failed result to 0.
    nextHandle_ = nextHandle_ >= 0x80000000u ? 0x100 : nextHandle_ + 4;
  }
  HKEY h = nextHandle_;
  nextHandle_ += 4;
  handles_[h] = id;
  return h;
}

// Walks the path from root one component at a time, all in one transaction, and hands out a new
// handle for the last key. With create set, missing keys are added on the way: for A\B\C where
// only A exists, B and C are inserted and the disposition is REG_CREATED_NEW_KEY. A failure
// halfway rolls back the keys already inserted.
std::int32_t SqliteRegistryStore::Open(HKEY root, std::string_view subKey, bool create,
                                       HKEY* result, std::uint32_t* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = 0;
  std::int64_t id = 0;
  if (std::int32_t r = KeyId(root, &id); r != ERROR_SUCCESS) return r;
  std::vector<std::string> parts;
  if (std::int32_t r = SplitKeyPath(subKey, &parts); r != ERROR_SUCCESS) return r;
  // A store that was never written holds no key below the root: a lookup says so without
  // creating the file, so that reading the registrations at start-up writes nothing.
  if (!create && !parts.empty() && !db_ && !down_ && FileMissing(path_))
    return ERROR_FILE_NOT_FOUND;
  if (std::int32_t r = Connect(); r != ERROR_SUCCESS) return r;

  sqlite3* db = db_->handle;
  Db::Txn txn(db, create);
  if (txn.rc != SQLITE_OK) return FromSqlite(txn.rc);
  int rc = SQLITE_OK;
  // The id was looked up before Connect, which may have started a new file since; this check also
  // catches an id that the new file does not hold.
  if (!db_->KeyAlive(id, &rc)) return rc == SQLITE_DONE ? ERROR_KEY_DELETED : FromSqlite(rc);
  bool createdAny = false;
  for (const auto& part : parts) {
    std::string fold = FoldRegistryName(part);
    std::int64_t child = db_->Child(id, fold, &rc);
    // Checked before child is used, since a failed query gives 0 as well and would otherwise pass
    // for a missing key.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return FromSqlite(rc);
    if (child == 0) {
      if (!create) return ERROR_FILE_NOT_FOUND;
      Db::Stmt ins(db, "INSERT INTO reg_keys(parent, name, fold) VALUES(?, ?, ?)");
      ins.Int(1, id);
      ins.Blob(2, part);
      ins.Blob(3, fold);
      if ((rc = ins.Step()) != SQLITE_DONE) return FromSqlite(rc);
      // The new row becomes the parent for the next component.
      child = sqlite3_last_insert_rowid(db);
      createdAny = true;
    }
    id = child;
  }
  if (create) {
    // Committed before a handle is made, so no handle stands for a key that was rolled back. A
    // plain lookup has nothing to commit and ends in the destructor's rollback.
    if (std::int32_t c = txn.Commit(); c != ERROR_SUCCESS) return c;
  }
  *result = NewHandle(id);
  if (disposition) *disposition = createdAny ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

// The access mask is ignored; a writable file is asked for by Connect whatever the caller wants to
// do.
std::int32_t SqliteRegistryStore::OpenKeyEx(HKEY root, std::string_view subKey, std::uint32_t,
                                            HKEY* result) {
  return Open(root, subKey, false, result, nullptr);
}

// Every key is kept across restarts, volatile or not: the tool reads its registrations
// back in later runs.
std::int32_t SqliteRegistryStore::CreateKeyEx(HKEY root, std::string_view subKey, std::uint32_t,
                                              std::uint32_t, HKEY* result,
                                              std::uint32_t* disposition) {
  return Open(root, subKey, true, result, disposition);
}

// With data null it only reports the type and the length. Otherwise size holds the buffer's
// capacity on entry and the value's length on return.
std::int32_t SqliteRegistryStore::QueryValueEx(HKEY key, std::string_view name, std::int32_t* type,
                                               unsigned char* data, std::uint32_t* size) {
  std::int64_t id = 0;
  if (std::int32_t r = KeyId(key, &id); r != ERROR_SUCCESS) return r;
  if (data && !size) return ERROR_INVALID_PARAMETER;
  if (std::int32_t r = Ready(); r != ERROR_SUCCESS) return r;
  Db::Txn txn(db_->handle, false);
  if (txn.rc != SQLITE_OK) return FromSqlite(txn.rc);
  int rc = SQLITE_OK;
  if (!db_->KeyAlive(id, &rc)) return rc == SQLITE_DONE ? ERROR_KEY_DELETED : FromSqlite(rc);
  Db::Stmt st(db_->handle, "SELECT type, data FROM reg_values WHERE key = ? AND fold = ?");
  st.Int(1, id);
  st.Blob(2, FoldRegistryName(UpToZero(name)));
  rc = st.Step();
  if (rc == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
  if (rc != SQLITE_ROW) return FromSqlite(rc);
  std::string bytes = st.ColBlob(1);
  if (type) *type = static_cast<std::int32_t>(st.ColInt(0));
  std::uint32_t needed = static_cast<std::uint32_t>(bytes.size());
  if (!data) {
    if (size) *size = needed;
    return ERROR_SUCCESS;
  }
  // A value of 5000 bytes against a buffer of 4096 sets size to 5000 and copies nothing; the type
  // has already been filled in.
  if (*size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (needed) std::memcpy(data, bytes.data(), needed);
  *size = needed;
  return ERROR_SUCCESS;
}

std::int32_t SqliteRegistryStore::SetValueEx(HKEY key, std::string_view name, std::int32_t type,
                                             const unsigned char* data, std::uint32_t size) {
  std::int64_t id = 0;
  if (std::int32_t r = KeyId(key, &id); r != ERROR_SUCCESS) return r;
  // Null data is accepted with size 0 and stores a value of length zero.
  if (!data && size) return ERROR_INVALID_PARAMETER;
  if (std::int32_t r = Ready(); r != ERROR_SUCCESS) return r;
  sqlite3* db = db_->handle;
  Db::Txn txn(db, true);
  if (txn.rc != SQLITE_OK) return FromSqlite(txn.rc);
  int rc = SQLITE_OK;
  if (!db_->KeyAlive(id, &rc)) return rc == SQLITE_DONE ? ERROR_KEY_DELETED : FromSqlite(rc);
  name = UpToZero(name);
  // An existing value keeps the spelling of its name, as a key does.
  Db::Stmt st(db,
              "INSERT INTO reg_values(key, name, fold, type, data) VALUES(?, ?, ?, ?, ?)"
              " ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
  st.Int(1, id);
  st.Blob(2, name);
  st.Blob(3, FoldRegistryName(name));
  st.Int(4, type);
  // A null pointer is paired with length 0 here, and Blob then binds an empty blob, as the data
  // column refuses NULL.
  st.Blob(5, std::string_view(reinterpret_cast<const char*>(data), data ? size : 0));
  if ((rc = st.Step()) != SQLITE_DONE) return FromSqlite(rc);
  return txn.Commit();
}

// Positions follow the folded names and are counted anew in each call's own transaction. A key
// added or deleted between two calls shifts them: after index 0 is deleted, the former index 1
// answers to 0.
std::int32_t SqliteRegistryStore::EnumKey(HKEY key, std::uint32_t index, char* name,
                                          std::uint32_t nameSize) {
  std::int64_t id = 0;
  if (std::int32_t r = KeyId(key, &id); r != ERROR_SUCCESS) return r;
  if (!name) return ERROR_INVALID_PARAMETER;
  if (std::int32_t r = Ready(); r != ERROR_SUCCESS) return r;
  Db::Txn txn(db_->handle, false);
  if (txn.rc != SQLITE_OK) return FromSqlite(txn.rc);
  int rc = SQLITE_OK;
  if (!db_->KeyAlive(id, &rc)) return rc == SQLITE_DONE ? ERROR_KEY_DELETED : FromSqlite(rc);
  Db::Stmt st(db_->handle,
              "SELECT name FROM reg_keys WHERE parent = ? ORDER BY fold LIMIT 1 OFFSET ?");
  st.Int(1, id);
  st.Int(2, index);
  rc = st.Step();
  if (rc == SQLITE_DONE) return ERROR_NO_MORE_ITEMS;
  if (rc != SQLITE_ROW) return FromSqlite(rc);
  std::string n = st.ColBlob(0);
  // The terminating zero needs room too: with nameSize 80, a name of 79 bytes fits and one of 80
  // gives ERROR_MORE_DATA.
  if (n.size() + 1 > nameSize) return ERROR_MORE_DATA;
  std::memcpy(name, n.data(), n.size());
  name[n.size()] = '\0';
  return ERROR_SUCCESS;
}

// Counts positions as EnumKey does, but fills strings, so no length limit applies. A null output
// is skipped.
std::int32_t SqliteRegistryStore::EnumValue(HKEY key, std::uint32_t index, std::string* name,
                                            std::int32_t* type, std::string* data) {
  std::int64_t id = 0;
  if (std::int32_t r = KeyId(key, &id); r != ERROR_SUCCESS) return r;
  if (std::int32_t r = Ready(); r != ERROR_SUCCESS) return r;
  Db::Txn txn(db_->handle, false);
  if (txn.rc != SQLITE_OK) return FromSqlite(txn.rc);
  int rc = SQLITE_OK;
  if (!db_->KeyAlive(id, &rc)) return rc == SQLITE_DONE ? ERROR_KEY_DELETED : FromSqlite(rc);
  Db::Stmt st(db_->handle,
              "SELECT name, type, data FROM reg_values WHERE key = ? ORDER BY fold"
              " LIMIT 1 OFFSET ?");
  st.Int(1, id);
  st.Int(2, index);
  rc = st.Step();
  if (rc == SQLITE_DONE) return ERROR_NO_MORE_ITEMS;
  if (rc != SQLITE_ROW) return FromSqlite(rc);
  if (name) *name = st.ColBlob(0);
  if (type) *type = static_cast<std::int32_t>(st.ColInt(1));
  if (data) *data = st.ColBlob(2);
  return ERROR_SUCCESS;
}

// Deletes the key that subKey leads to, or the key behind the handle when subKey is empty. Handles
// to it stay in the table; later calls through them get ERROR_KEY_DELETED until they are closed.
std::int32_t SqliteRegistryStore::DeleteKey(HKEY key, std::string_view subKey) {
  std::int64_t id = 0;
  if (std::int32_t r = KeyId(key, &id); r != ERROR_SUCCESS) return r;
  std::vector<std::string> parts;
  if (std::int32_t r = SplitKeyPath(subKey, &parts); r != ERROR_SUCCESS) return r;
  if (std::int32_t r = Ready(); r != ERROR_SUCCESS) return r;
  sqlite3* db = db_->handle;
  Db::Txn txn(db, true);
  if (txn.rc != SQLITE_OK) return FromSqlite(txn.rc);
  int rc = SQLITE_OK;
  if (!db_->KeyAlive(id, &rc)) return rc == SQLITE_DONE ? ERROR_KEY_DELETED : FromSqlite(rc);
  for (const auto& part : parts) {
    id = db_->Child(id, FoldRegistryName(part), &rc);
    if (rc == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
    if (rc != SQLITE_ROW) return FromSqlite(rc);
  }
  // Tested after the walk, when id is the key to be deleted, so the root may serve as a starting
  // point but not be deleted itself.
  if (id == kRootId) return ERROR_ACCESS_DENIED;
  {
    Db::Stmt kids(db, "SELECT 1 FROM reg_keys WHERE parent = ? LIMIT 1");
    kids.Int(1, id);
    rc = kids.Step();
    // Deleting a key with children would leave them with a parent id that no longer exists, out of
    // reach of any path.
    if (rc == SQLITE_ROW) return ERROR_ACCESS_DENIED;
    if (rc != SQLITE_DONE) return FromSqlite(rc);
  }
  // The schema has no foreign key to clear the values along with their key, so both deletions run
  // in the one transaction.
  for (const char* sql :
       {"DELETE FROM reg_values WHERE key = ?", "DELETE FROM reg_keys WHERE id = ?"}) {
    Db::Stmt del(db, sql);
    del.Int(1, id);
    if ((rc = del.Step()) != SQLITE_DONE) return FromSqlite(rc);
  }
  return txn.Commit();
}

std::int32_t SqliteRegistryStore::DeleteValue(HKEY key, std::string_view name) {
  std::int64_t id = 0;
  if (std::int32_t r = KeyId(key, &id); r != ERROR_SUCCESS) return r;
  if (std::int32_t r = Ready(); r != ERROR_SUCCESS) return r;
  sqlite3* db = db_->handle;
  Db::Txn txn(db, true);
  if (txn.rc != SQLITE_OK) return FromSqlite(txn.rc);
  int rc = SQLITE_OK;
  if (!db_->KeyAlive(id, &rc)) return rc == SQLITE_DONE ? ERROR_KEY_DELETED : FromSqlite(rc);
  Db::Stmt del(db, "DELETE FROM reg_values WHERE key = ? AND fold = ?");
  del.Int(1, id);
  del.Blob(2, FoldRegistryName(UpToZero(name)));
  if ((rc = del.Step()) != SQLITE_DONE) return FromSqlite(rc);
  // A DELETE that matches no row still ends in SQLITE_DONE; only the count of changed rows shows
  // that the value was missing.
  if (sqlite3_changes(db) == 0) return ERROR_FILE_NOT_FOUND;
  return txn.Commit();
}

// Touches only the table of handles, so it works after the key was deleted or the store went down.
// Closing a handle twice, or one that Connect has dropped, gives ERROR_INVALID_HANDLE.
std::int32_t SqliteRegistryStore::CloseKey(HKEY key) {
  if (key == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
  return handles_.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
