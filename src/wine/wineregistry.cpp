// The Wine registry store: requests to the helper in the client's prefix, one line each.
#include "wine/wineregistry.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/process.h"
#include "wine/wineprefix.h"

namespace {

// Carries out registry calls by writing one text line per call to a helper program run under wine
// and reading one line back. Each call builds a request of a letter and space-separated fields,
// passes it to Ask, and checks the answer's fields before it fills the caller's results. Ask
// starts the helper when none runs and leaves the timed writing and reading to Exchange. The calls
// share one process, the bytes read ahead, and a flag that makes them fail at once after a
// breakdown until StartBatch clears it. Names and data travel as hex, so nothing in them can split
// a field or line.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    std::size_t end = line.find(' ', i);
    if (end == std::string::npos) end = line.size();
    if (end > i) out.push_back(line.substr(i, end - i));
    i = end;
  }
  return out;
}

bool Number(const std::string& field, long long* value) {
  // from_chars accepts no leading blank or '+', and the end check refuses anything left over: "12"
  // passes, "12x" and an empty field do not.
  auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), *value);
  return ec == std::errc() && end == field.data() + field.size();
}

// The answer's first field is the registry's result; the rest must be there as expected.
std::int32_t Result(const std::vector<std::string>& answer, std::size_t fields) {
  long long rc = 0;
  // A wrong field count becomes an error code here, so a caller that sees ERROR_SUCCESS may index
  // the answer up to fields - 1.
  if (answer.size() != fields || !Number(answer[0], &rc)) return ERROR_REGISTRY_IO_FAILED;
  return static_cast<std::int32_t>(rc);
}

std::string Num(long long v) { return std::to_string(v); }

}  // namespace

std::string HexField(std::string_view bytes) {
  // Fields drops empty fields, so no bytes need a visible mark of their own; otherwise the fields
  // after them would move up by one.
  if (bytes.empty()) return "-";
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char ch : bytes) {
    // Without the unsigned cast a byte such as 0x82 could be negative and index before the table;
    // with it the byte gives "82".
    const auto c = static_cast<unsigned char>(ch);
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Undoes HexField and also takes upper-case digits. On a malformed field the bytes decoded before
// the bad pair stay in the output, so it counts only when the result is true.
bool FromHexField(std::string_view field, std::string* bytes) {
  bytes->clear();
  if (field == "-") return true;
  if (field.empty() || field.size() % 2) return false;
  auto val = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < field.size(); i += 2) {
    int hi = val(field[i]), lo = val(field[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes->push_back(static_cast<char>(hi * 16 + lo));
  }
  return true;
}

WineRegistryStore::WineRegistryStore(std::string prefix, std::string helperPath, Limits limits)
    : prefix_(std::move(prefix)), helperPath_(std::move(helperPath)), limits_(limits) {}

WineRegistryStore::~WineRegistryStore() { Stop(); }

long long WineRegistryStore::HelperProcessId() const {
  return helper_ ? static_cast<long long>(helper_->processId()) : 0;
}

// Clears only the flag: a helper that still runs is kept, otherwise the next call starts one.
// Handles from an earlier helper mean nothing to the new one, so keys have to be opened again.
void WineRegistryStore::StartBatch() { down_ = false; }

bool WineRegistryStore::Start() {
  std::string wine = WineLoader();
  if (wine.empty()) return false;
  helper_ = std::make_unique<QProcess>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Inserted after the inherited settings, so the prefix and the locale set here win over those of
  // the calling process.
  for (const auto& [name, value] : WineEnvironment(prefix_))
    env.insert(QString::fromStdString(name), QString::fromStdString(value));
  helper_->setProcessEnvironment(env);
  helper_->setStandardErrorFile(QProcess::nullDevice());
  helper_->start(QString::fromStdString(wine), {QString::fromStdString(helperPath_)});
  // A new helper starts with a clean state: the long first time limit applies, and half a line
  // left by the one before cannot be joined to its first answer.
  answered_ = false;
  pending_.clear();
  return helper_->waitForStarted(limits_.firstAnswerMs);
}

void WineRegistryStore::Stop() {
  if (!helper_) return;
  if (helper_->state() != QProcess::NotRunning) {
    // End of input ends a healthy helper at once; one that does not go is killed.
    helper_->closeWriteChannel();
    // Only a helper that has answered gets two seconds to go by itself. With a limit of 0 a helper
    // that never answered is killed at once unless it has already ended.
    if (!helper_->waitForFinished(answered_ && !down_ ? 2000 : 0)) {
      helper_->kill();
      helper_->waitForFinished(2000);
    }
  }
  helper_.reset();
}

bool WineRegistryStore::Ask(const std::string& request, std::vector<std::string>* answer) {
  if (down_) return false;
  // A wine process that meets its prefix's wineserver just as that shuts down (the last
  // Windows program ended a few seconds before) ends at once with "wine client error"; the
  // next one starts a wineserver of its own. So a helper that ended before it ever answered is
  // started again. One that is slow, or ended after answering (its key handles are gone with
  // it), is not.
  constexpr int kStarts = 3;
  for (int start = 0; start < kStarts; ++start) {
    if (!helper_ && !Start()) break;
    if (Exchange(request, answer)) return true;
    // Has to be worked out before Stop(), which discards the process object whose state is read
    // here.
    const bool endedBeforeAnswering =
        !answered_ && helper_ && helper_->state() == QProcess::NotRunning;
    Stop();
    if (!endedBeforeAnswering) break;
  }
  // Also clears away a process object left by a Start() that failed after creating it.
  Stop();
  down_ = true;
  return false;
}

bool WineRegistryStore::Exchange(const std::string& request, std::vector<std::string>* answer) {
  // The limit covers the whole exchange: every wait below gets only what is left on the clock, so
  // an answer that trickles in cannot extend it.
  int limit = answered_ ? limits_.answerMs : limits_.firstAnswerMs;
  QElapsedTimer clock;
  clock.start();
  std::string line = request + "\n";
  bool ok = helper_->state() == QProcess::Running &&
            helper_->write(line.data(), static_cast<qint64>(line.size())) ==
                static_cast<qint64>(line.size());
  std::size_t end = std::string::npos;
  while (ok && (end = pending_.find('\n')) == std::string::npos) {
    long long left = limit - clock.elapsed();
    if (left <= 0) return false;
    helper_->waitForBytesWritten(0);
    // The call above may already have taken in output, and waitForReadyRead waits for new data, so
    // bytes at hand are read first instead of waiting for more.
    if (helper_->bytesAvailable() == 0 && !helper_->waitForReadyRead(static_cast<int>(left)))
      return false;
    QByteArray got = helper_->readAllStandardOutput();
    pending_.append(got.constData(), static_cast<std::size_t>(got.size()));
  }
  if (!ok) return false;
  std::string reply = pending_.substr(0, end);
  // Removes the line with its '\n'; bytes after it stay for the next exchange.
  pending_.erase(0, end + 1);
  if (!reply.empty() && reply.back() == '\r') reply.pop_back();
  // From here on the short limit applies, and Ask no longer replaces a helper that ends, since
  // open handles would be lost with it.
  answered_ = true;
  *answer = Fields(reply);
  return true;
}

std::int32_t WineRegistryStore::OpenKeyEx(HKEY root, std::string_view subKey, std::uint32_t access,
                                          HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = 0;
  std::vector<std::string> a;
  // For the subkey "Software" the second field is 536f667477617265; the answer is the result code
  // and the new handle.
  if (!Ask("O " + Num(root) + " " + HexField(subKey) + " " + Num(access), &a))
    return ERROR_REGISTRY_IO_FAILED;
  std::int32_t rc = Result(a, 2);
  long long handle = 0;
  // The handle field is read only on success; with any other code the caller gets that code and a
  // handle of 0.
  if (rc == ERROR_SUCCESS && !Number(a[1], &handle)) return ERROR_REGISTRY_IO_FAILED;
  *result = static_cast<HKEY>(handle);
  return rc;
}

std::int32_t WineRegistryStore::CreateKeyEx(HKEY root, std::string_view subKey,
                                            std::uint32_t options, std::uint32_t access,
                                            HKEY* result, std::uint32_t* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = 0;
  std::vector<std::string> a;
  if (!Ask("C " + Num(root) + " " + HexField(subKey) + " " + Num(options) + " " + Num(access), &a))
    return ERROR_REGISTRY_IO_FAILED;
  std::int32_t rc = Result(a, 3);
  long long handle = 0, disp = 0;
  // The answer holds the code, the handle and the disposition; both numbers must be readable
  // before a success is passed on.
  if (rc == ERROR_SUCCESS && (!Number(a[1], &handle) || !Number(a[2], &disp)))
    return ERROR_REGISTRY_IO_FAILED;
  *result = static_cast<HKEY>(handle);
  if (disposition) *disposition = static_cast<std::uint32_t>(disp);
  return rc;
}

std::int32_t WineRegistryStore::QueryValueEx(HKEY key, std::string_view name, std::int32_t* type,
                                             unsigned char* data, std::uint32_t* size) {
  if (data && !size) return ERROR_INVALID_PARAMETER;
  // Without a buffer only the type and the size are asked for; the helper takes size 0 for
  // that, so a zero-size buffer is asked as one byte and judged here.
  std::uint32_t capacity = data ? *size : 0;
  std::vector<std::string> a;
  if (!Ask("Q " + Num(key) + " " + HexField(name) + " " + Num(data ? std::max(capacity, 1u) : 0),
           &a))
    return ERROR_REGISTRY_IO_FAILED;
  std::int32_t rc = Result(a, 4);
  long long t = 0, n = 0;
  std::string bytes;
  // Here all four fields must be well formed even when the code is an error, because the type and
  // size also matter for ERROR_MORE_DATA.
  if (a.size() != 4 || !Number(a[1], &t) || !Number(a[2], &n) || !FromHexField(a[3], &bytes))
    return ERROR_REGISTRY_IO_FAILED;
  // Covers the zero-size buffer asked as one byte: a one-byte value fits for the helper, but n = 1
  // exceeds the capacity 0, so the caller is told to bring more room.
  if (rc == ERROR_SUCCESS && data && n > static_cast<long long>(capacity)) rc = ERROR_MORE_DATA;
  if (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) {
    if (type) *type = static_cast<std::int32_t>(t);
    if (size) *size = static_cast<std::uint32_t>(n);
  }
  if (rc == ERROR_SUCCESS && data) {
    // With this check and the one on the capacity, the copy below cannot run past the caller's
    // buffer.
    if (bytes.size() != static_cast<std::size_t>(n)) return ERROR_REGISTRY_IO_FAILED;
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
  }
  return rc;
}

std::int32_t WineRegistryStore::SetValueEx(HKEY key, std::string_view name, std::int32_t type,
                                           const unsigned char* data, std::uint32_t size) {
  // Null data with size 0 is allowed and is sent as "-", an empty value.
  if (!data && size) return ERROR_INVALID_PARAMETER;
  std::vector<std::string> a;
  std::string_view bytes(reinterpret_cast<const char*>(data), data ? size : 0);
  if (!Ask("S " + Num(key) + " " + HexField(name) + " " + Num(type) + " " + HexField(bytes), &a))
    return ERROR_REGISTRY_IO_FAILED;
  return Result(a, 1);
}

std::int32_t WineRegistryStore::EnumKey(HKEY key, std::uint32_t index, char* name,
                                        std::uint32_t nameSize) {
  if (!name || nameSize == 0) return ERROR_INVALID_PARAMETER;
  std::vector<std::string> a;
  if (!Ask("E " + Num(key) + " " + Num(index) + " " + Num(nameSize), &a))
    return ERROR_REGISTRY_IO_FAILED;
  std::int32_t rc = Result(a, 2);
  std::string bytes;
  // An error answer, such as the one that ends an enumeration, needs its second field too; "-"
  // will do.
  if (a.size() != 2 || !FromHexField(a[1], &bytes)) return ERROR_REGISTRY_IO_FAILED;
  if (rc != ERROR_SUCCESS) return rc;
  // The terminating zero needs room as well: a name of 4 bytes takes a nameSize of at least 5.
  if (bytes.size() + 1 > nameSize) return ERROR_MORE_DATA;
  std::memcpy(name, bytes.data(), bytes.size());
  name[bytes.size()] = '\0';
  return rc;
}

std::int32_t WineRegistryStore::EnumValue(HKEY key, std::uint32_t index, std::string* name,
                                          std::int32_t* type, std::string* data) {
  std::vector<std::string> a;
  if (!Ask("V " + Num(key) + " " + Num(index), &a)) return ERROR_REGISTRY_IO_FAILED;
  std::int32_t rc = Result(a, 4);
  std::string n, d;
  long long t = 0;
  if (a.size() != 4 || !FromHexField(a[1], &n) || !Number(a[2], &t) || !FromHexField(a[3], &d))
    return ERROR_REGISTRY_IO_FAILED;
  // The caller's strings stay as they were unless the call succeeds; each of the three outputs may
  // be null.
  if (rc != ERROR_SUCCESS) return rc;
  if (name) *name = n;
  if (type) *type = static_cast<std::int32_t>(t);
  if (data) *data = d;
  return rc;
}

std::int32_t WineRegistryStore::DeleteKey(HKEY key, std::string_view subKey) {
  std::vector<std::string> a;
  if (!Ask("D " + Num(key) + " " + HexField(subKey), &a)) return ERROR_REGISTRY_IO_FAILED;
  return Result(a, 1);
}

std::int32_t WineRegistryStore::DeleteValue(HKEY key, std::string_view name) {
  std::vector<std::string> a;
  if (!Ask("R " + Num(key) + " " + HexField(name), &a)) return ERROR_REGISTRY_IO_FAILED;
  return Result(a, 1);
}

// Goes through Ask like the other calls, so it fails at once while the store is down.
std::int32_t WineRegistryStore::CloseKey(HKEY key) {
  std::vector<std::string> a;
  if (!Ask("X " + Num(key), &a)) return ERROR_REGISTRY_IO_FAILED;
  return Result(a, 1);
}
