// tavicust archive create FILE.tar.gz | restore FILE.tar.gz: a client's files and the tool's
// own settings for it packed for another installation, and put back there through the same
// guarded writes (with generations) as the window's.
#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <map>
#include <memory>

#include "commands/commandcontext.h"
#include "common/helpers.h"
#include "history/generations.h"
#include "platform/atomicfile.h"
#include "platform/ownfolder.h"
#include "profile/ini.h"
#include "profile/privateprofile.h"
#include "wine/runningclient.h"
#include "wine/wineprefix.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

constexpr const char* kManifestName = "manifest.json";
// Restore refuses a manifest whose format is not exactly this text or whose version is not 1, so
// changing either shuts out archives already written.
constexpr const char* kFormat = "tavicust-archive";
// The client's files an archive carries, each as "client/<name>".
constexpr const char* kClientFiles[] = {"Tavi.ini", "Address.lst", "Address.dat"};
// The own settings that belong to the client (its registration choices, the shell choice and
// the update check's proxy). The editor program (OpenExe) stays out: a program to run is never
// taken from a file that came from elsewhere.
constexpr const char* kOwnKeys[] = {"cmbMail", "cmbApps", "cmbShell", "Host", "Port"};

// Limits of what a restore reads: far above any client's files, far below harm. The number of
// members needs none: each name may come once, and only four names are taken.
constexpr std::size_t kMaxArchiveBytes = 64u << 20;
// Create reads the client's files under the same limit that Unpack sets for a member, so both
// sides must change together.
constexpr std::size_t kMaxMemberBytes = 16u << 20;

// The settings file is named after the running program: an executable called tavicust has
// tavicust.ini. Create reads its own settings there and Restore writes them there.
std::string OwnIniPath() {
  const QFileInfo exe(QCoreApplication::applicationFilePath());
  return AddBackslash(OwnFilesFolder(exe.absolutePath().toStdString())) +
         exe.completeBaseName().toStdString() + ".ini";
}

using Members = std::map<std::string, std::string>;  // name in the archive -> bytes

// Lower-case hex. Restore compares it as text with the manifest's value, so the form must stay the
// same on both sides.
std::string Sha256(const std::string& bytes) {
  return QCryptographicHash::hash(
             QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
             QCryptographicHash::Sha256)
      .toHex()
      .toStdString();
}

// The write callback of libarchive: out is the string Pack handed to archive_write_open2.
// Returning the full size tells the library that everything was taken.
la_ssize_t AppendToString(struct archive*, void* out, const void* data, size_t size) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
  return static_cast<la_ssize_t>(size);
}

// The members must include the manifest, or at() below throws. On failure the result is nullopt,
// with the library's message in why.
std::optional<std::string> Pack(const Members& members, std::string& why) {
  std::string out;
  // Declared after out, so it is destroyed before it: on an early return, freeing the writer may
  // still flush bytes into that string.
  std::unique_ptr<struct archive, decltype(&archive_write_free)> a(archive_write_new(),
                                                                   &archive_write_free);
  if (archive_write_add_filter_gzip(a.get()) != ARCHIVE_OK ||
      archive_write_set_format_pax_restricted(a.get()) != ARCHIVE_OK ||
      archive_write_open2(a.get(), &out, nullptr, &AppendToString, nullptr, nullptr) !=
          ARCHIVE_OK) {
    why = archive_error_string(a.get()) ? archive_error_string(a.get()) : "libarchive";
    return std::nullopt;
  }
  const std::time_t now = std::time(nullptr);
  // The manifest first: a reader sees what should follow before it.
  std::vector<std::pair<std::string, const std::string*>> order;
  // The list points at the members' bytes instead of copying them; members outlives it. After the
  // manifest the others follow in the map's order, by name.
  order.emplace_back(kManifestName, &members.at(kManifestName));
  for (const auto& [name, bytes] : members)
    if (name != kManifestName) order.emplace_back(name, &bytes);
  for (const auto& [name, data] : order) {
    const std::string& bytes = *data;
    std::unique_ptr<struct archive_entry, decltype(&archive_entry_free)> e(archive_entry_new(),
                                                                           &archive_entry_free);
    archive_entry_set_pathname(e.get(), name.c_str());
    archive_entry_set_filetype(e.get(), AE_IFREG);
    archive_entry_set_perm(e.get(), 0600);
    // A tar header states the size ahead of the data, so it must be set before the header is
    // written.
    archive_entry_set_size(e.get(), static_cast<la_int64_t>(bytes.size()));
    archive_entry_set_mtime(e.get(), now, 0);
    // Fewer bytes taken than given is a failure as well: the member would not match its header.
    if (archive_write_header(a.get(), e.get()) != ARCHIVE_OK ||
        archive_write_data(a.get(), bytes.data(), bytes.size()) !=
            static_cast<la_ssize_t>(bytes.size())) {
      why = archive_error_string(a.get()) ? archive_error_string(a.get()) : "libarchive";
      return std::nullopt;
    }
  }
  // The end of the tar and the last compressed data are written only on close, so out is not
  // complete before it.
  if (archive_write_close(a.get()) != ARCHIVE_OK) {
    why = archive_error_string(a.get()) ? archive_error_string(a.get()) : "libarchive";
    return std::nullopt;
  }
  return out;
}

// Whole names are compared, letter case included: client/Tavi.ini is accepted, client/tavi.ini or
// client/sub/Tavi.ini is not.
bool AllowedMember(const std::string& name) {
  if (name == kManifestName) return true;
  for (const char* file : kClientFiles)
    if (name == std::string("client/") + file) return true;
  return false;
}

// Every member of the archive, read whole into memory; nullopt with why at the first that is
// not one of ours as we write them: so a hostile archive is refused before anything is written.
std::optional<Members> Unpack(CommandContext& c, const std::string& bytes, std::string& why) {
  // Reads directly from bytes, which must stay unchanged until the reader is freed.
  std::unique_ptr<struct archive, decltype(&archive_read_free)> a(archive_read_new(),
                                                                  &archive_read_free);
  // Only the gzip filter and the tar format are switched on, so a zip file, for instance, is not
  // recognized.
  archive_read_support_filter_gzip(a.get());
  archive_read_support_format_tar(a.get());
  if (archive_read_open_memory(a.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
    why = c.Say({"not a readable tar.gz archive: ", "読める tar.gz のアーカイブではありません: "}) +
          (archive_error_string(a.get()) ? archive_error_string(a.get()) : "");
    return std::nullopt;
  }
  Members members;
  for (;;) {
    struct archive_entry* e = nullptr;
    const int r = archive_read_next_header(a.get(), &e);
    // The end of the archive is the one way out of the loop that leads to success. Any other
    // result but OK, a mere warning included, ends the reading.
    if (r == ARCHIVE_EOF) break;
    if (r != ARCHIVE_OK) {
      why = c.Say({"the archive is damaged: ", "アーカイブが壊れています: "}) +
            (archive_error_string(a.get()) ? archive_error_string(a.get()) : "");
      return std::nullopt;
    }
    // A member whose name cannot be given counts as an empty name, which AllowedMember does not
    // accept.
    const char* raw = archive_entry_pathname(e);
    const std::string name = raw ? raw : "";
    // AllowedMember would turn down absolute paths and paths with .. too; testing them first gives
    // the user the exact reason.
    if (name.starts_with('/')) {
      why = name + c.Say({": an absolute path", ": 絶対パスです"});
      return std::nullopt;
    }
    if (name == ".." || name.starts_with("../") || name.find("/../") != std::string::npos ||
        name.ends_with("/..")) {
      why = name + c.Say({": a path with ..", ": .. を含むパスです"});
      return std::nullopt;
    }
    // Links are asked for separately because a hard link's entry can carry the type of a plain
    // file.
    if (archive_entry_filetype(e) != AE_IFREG || archive_entry_hardlink(e) ||
        archive_entry_symlink(e)) {
      why = name + c.Say({": not a plain file (a link, a device or a folder)",
                          ": 通常のファイルではありません（リンク、デバイスまたはフォルダ）"});
      return std::nullopt;
    }
    if (!AllowedMember(name)) {
      why = name + c.Say({": not a member of a client's archive",
                          ": クライアントのアーカイブのメンバーではありません"});
      return std::nullopt;
    }
    // Without this test a second member of the same name would silently replace the first in the
    // map.
    if (members.contains(name)) {
      why = name + c.Say({": twice in the archive", ": アーカイブに二つあります"});
      return std::nullopt;
    }
    // Refuses an oversized member by its header, before any of its data is unpacked.
    if (archive_entry_size(e) < 0 ||
        static_cast<std::uint64_t>(archive_entry_size(e)) > kMaxMemberBytes) {
      why = name + c.Say({": larger than 16 MiB", ": 16 MiB を超えています"});
      return std::nullopt;
    }
    // The header's size may lie: the data read is counted too.
    std::string data;
    char buffer[65536];
    // Reads in pieces of at most 64 KiB and checks after each, so the data held passes the limit
    // by no more than one piece before it is refused.
    for (;;) {
      const la_ssize_t n = archive_read_data(a.get(), buffer, sizeof buffer);
      if (n < 0) {
        why = c.Say({"the archive is damaged: ", "アーカイブが壊れています: "}) +
              (archive_error_string(a.get()) ? archive_error_string(a.get()) : "");
        return std::nullopt;
      }
      if (n == 0) break;
      data.append(buffer, static_cast<std::size_t>(n));
      if (data.size() > kMaxMemberBytes) {
        why = name + c.Say({": larger than 16 MiB", ": 16 MiB を超えています"});
        return std::nullopt;
      }
    }
    members[name] = std::move(data);
  }
  // Restore takes the manifest with at() and relies on it being there.
  if (!members.contains(kManifestName)) {
    why = c.Say({"not a client's archive: no manifest.json",
                 "クライアントのアーカイブではありません（manifest.json がありません）"});
    return std::nullopt;
  }
  return members;
}

// Collects the client's files and the own settings, describes them in the manifest and packs all
// of it in memory. The target file is written once, at the end, so a failure before that leaves it
// untouched.
int Create(CommandContext& c, const std::string& file) {
  const std::string folder = c.ClientFolder();
  if (folder.empty()) return c.Finish(ExitStatus::Failed, c.Error());
  Members members;
  QJsonArray files;
  for (const char* name : kClientFiles) {
    const std::string path = folder + name;
    // A missing file is no error: it goes into neither the archive nor the manifest, and a restore
    // then leaves the target's file of that name alone.
    if (!FileExists(path)) continue;
    std::string bytes;
    if (!ReadFileBytes(path, bytes, kMaxMemberBytes))
      return c.Finish(ExitStatus::Failed, path + c.Say({": cannot be read", ": 読み込めません"}));
    files.append(QJsonObject{
        {"name", name}, {"size", static_cast<qint64>(bytes.size())}, {"sha256", Q(Sha256(bytes))}});
    // Moved only after the size and the hash were taken from the bytes.
    members[std::string("client/") + name] = std::move(bytes);
  }
  // Only keys that are present are recorded, an empty value included. For an absent key the
  // restore keeps what the target has.
  const ProfileDocument own(OwnIniPath());
  QJsonObject ownSettings;
  for (const char* key : kOwnKeys)
    if (own.HasKey("General", key)) ownSettings[key] = Q(ReadIni(own, "General", key, ""));
  QJsonObject manifest;
  // Restore reads format, version, files and own. The creation time, the folder and the Wine
  // prefix are information about where the archive came from.
  manifest["format"] = kFormat;
  manifest["version"] = 1;
  manifest["created"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
  manifest["clientFolder"] = Q(folder);
  manifest["files"] = files;
  manifest["own"] = ownSettings;
  // Where the client's registrations went: its Wine prefix. The target registers anew.
  manifest["registrations"] = QJsonObject{{"winePrefix", Q(WinePrefixOf(folder))}};
  members[kManifestName] = QJsonDocument(manifest).toJson().toStdString();
  std::string why;
  const auto packed = Pack(members, why);
  // The archive holds the client's settings (its accounts among them): for this user alone.
  if (!packed || !WriteFileAtomicWithMode(file, *packed, 0600))
    return c.Finish(ExitStatus::Failed, c.Say({"could not write ", "書き込みに失敗しました: "}) +
                                            file + (why.empty() ? "" : ": " + why));
  c.Answer()["changed"] = false;  // the client's files are only read
  c.Answer()["file"] = Q(file);
  c.Line(c.Say({"packed into ", "アーカイブしました: "}) + file);
  return c.Finish(ExitStatus::Done);
}

bool Confirmed(CommandContext& c, const std::string& folder) {
  if (c.Yes()) return true;
  // Without a terminal there is nobody to ask, so a script gets NeedsYes from Restore instead of
  // waiting for input.
  if (!::isatty(STDIN_FILENO)) return false;
  std::fprintf(stderr, "%s [y/N] ",
               c.Say("Replace the client's files in " + folder + "?",
                     folder + " のクライアントのファイルを置き換えますか?")
                   .c_str());
  std::string answer;
  std::getline(std::cin, answer);
  // Everything else means no, including an empty line and the end of the input.
  return answer == "y" || answer == "Y" || answer == "yes";
}

// Everything that can be checked comes before the first write: the archive itself, its manifest,
// the targets, the user's consent and a running client. From there on files are replaced one by
// one, and a failure does not undo the earlier ones.
int Restore(CommandContext& c, const std::string& file) {
  const std::string folder = c.ClientFolder(false);
  if (folder.empty()) return c.Finish(ExitStatus::Failed, c.Error());
  std::string bytes;
  if (!ReadFileBytes(file, bytes, kMaxArchiveBytes))
    return c.Finish(ExitStatus::Failed,
                    file + c.Say({": cannot be read as a file of at most 64 MiB",
                                  ": 64 MiB 以下のファイルとして読めません"}));
  std::string why;
  const auto members = Unpack(c, bytes, why);
  if (!members) return c.Finish(ExitStatus::Failed, file + ": " + why);
  const QJsonObject manifest =
      QJsonDocument::fromJson(QByteArray::fromStdString(members->at(kManifestName))).object();
  if (manifest["format"].toString() != kFormat || manifest["version"].toInt() != 1)
    return c.Finish(ExitStatus::Failed,
                    file + c.Say({": not a client's archive of this version",
                                  ": このバージョンのクライアントのアーカイブではありません"}));
  // Every file the manifest names, whole, and no other: a cut or altered archive is no client.
  const QJsonArray listed = manifest["files"].toArray();
  // The one added is the manifest, which does not list itself: three listed files need four
  // members. An archive with no client files passes with the manifest alone.
  bool whole = static_cast<std::size_t>(listed.size()) + 1 == members->size();
  for (const QJsonValue entry : listed) {
    const std::string name = "client/" + entry["name"].toString().toStdString();
    const auto member = members->find(name);
    // The order of the tests matters: member may be read only once it is known to exist. A missing
    // size reads as -1, which no member has.
    whole = whole && member != members->end() &&
            entry["size"].toInteger(-1) == static_cast<qint64>(member->second.size()) &&
            entry["sha256"].toString().toStdString() == Sha256(member->second);
  }
  if (!whole)
    return c.Finish(ExitStatus::Failed,
                    file + c.Say({": the archive is damaged: its files differ from its manifest",
                                  ": アーカイブが壊れています（ファイルが目録と合いません）"}));
  // Each file goes where its name says in the folder: never through a link or onto anything
  // but a plain file.
  for (const auto& [name, data] : *members) {
    if (name == kManifestName) continue;
    const std::string target = folder + name.substr(std::string("client/").size());
    // lstat looks at the link itself, where stat would follow it and report the plain file behind
    // it. A target that does not exist yet is fine. All targets are tested in a loop of their own,
    // so a refusal comes before any of them is replaced.
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
      return c.Finish(ExitStatus::Failed,
                      target + c.Say({": not a plain file: nothing is restored",
                                      ": 通常のファイルではありません。復元しません"}));
  }
  // Asked only after the archive and the targets have passed, so the user is not asked about a
  // restore that would be refused for them.
  if (!Confirmed(c, folder))
    return c.Finish(
        ExitStatus::NeedsYes,
        c.Say({"a restore replaces the client's files: confirm it with --yes",
               "復元はクライアントのファイルを置き換えます。--yes で確認してください"}));
  // Comes after the question, since a client may have been started while the prompt waited.
  if (const ClientKind running = RunningClientOf(folder); running != ClientKind::None)
    return c.Finish(ExitStatus::ClientRunning,
                    ClientTitle(running) + c.Say({" is running: nothing is restored",
                                                  "が起動しています。復元しません"}));
  QJsonArray written;
  std::string notKept;
  for (const auto& [name, data] : *members) {
    if (name == kManifestName) continue;
    const std::string fileName = name.substr(std::string("client/").size());
    const std::string target = folder + fileName;
    std::string present;
    // A file that already holds these bytes is left alone: no generation is taken and it is not
    // reported as written. One that cannot be read within the limit goes on to be replaced.
    if (ReadFileBytes(target, present, kMaxMemberBytes) && present == data) continue;
    // Take must come before the write, while the previous contents are still in place; Keep
    // follows only once the write has succeeded.
    PendingGeneration previous = FileGenerations(target).Take(data, GenerationAction::Import);
    // A problem with keeping the previous contents does not stop the restore. The messages are
    // gathered and given to the user at the end.
    if (!previous.Problem().empty()) notKept += (notKept.empty() ? "" : " ") + previous.Problem();
    // A file that is new in the folder is created with mode 0600, readable by this user alone.
    const bool ok = FileExists(target) ? WriteFileAtomic(target, data)
                                       : WriteFileAtomicWithMode(target, data, 0600);
    if (!ok) {
      // Files already replaced stay so; the answer names them, so the caller knows what a failed
      // restore has changed.
      c.Answer()["written"] = written;
      c.Answer()["changed"] = !written.isEmpty();
      return c.Finish(ExitStatus::Failed,
                      c.Say({"could not write ", "書き込みに失敗しました: "}) + target);
    }
    previous.Keep(data);
    written.append(Q(fileName));
  }
  // The own settings that belong to the client, each only in the form the window writes it.
  const QJsonObject own = manifest["own"].toObject();
  ProfileDocument ownFile(OwnIniPath());
  bool ownChanged = false;
  // Goes by the fixed list and not by the manifest's keys, so any other setting named in an
  // archive is ignored.
  for (const char* key : kOwnKeys) {
    if (!own.contains(key)) continue;
    const std::string value = own[key].toString().toStdString();
    // Host is free text; the other four keys must be empty or a number.
    const bool number = std::string_view(key) != "Host";
    // A line break inside a value could start a line of its own in the settings file. A value that
    // does not fit is passed over and the restore goes on: a Port that ToNumber does not read
    // keeps its present setting.
    if ((number && !value.empty() && !ToNumber(value)) ||
        value.find_first_of("\r\n") != std::string::npos)
      continue;
    // The default \x01 stands for an absent key. With an empty default, an absent key and an empty
    // value from the archive would look equal, and the key would not be written.
    if (ReadIni(ownFile, "General", key, "\x01") == value) continue;
    WriteIni(ownFile, "General", key, value);
    ownChanged = true;
  }
  // One commit for all keys, and none when no value differs. The client's files are already in
  // place by now.
  if (ownChanged && !ownFile.Commit())
    return c.Finish(ExitStatus::Failed,
                    c.Say({"could not write ", "書き込みに失敗しました: "}) + OwnIniPath());
  c.Answer()["changed"] = !written.isEmpty() || ownChanged;
  c.Answer()["written"] = written;
  c.Answer()["ownSettings"] = ownChanged;
  if (!notKept.empty()) c.Answer()["notKept"] = Q(notKept);
  c.Line(c.Say({"restored into ", "復元しました: "}) + folder);
  // Registers nothing: the answer says so and the line tells the user where to do it.
  if (c.Register()) {
    // The registration commands decide what to register in the new prefix; until they are
    // there, the window's page 8 does it.
    c.Answer()["registered"] = false;
    c.Line(c.Say({"register it with the window's registration buttons (page 8)",
                  "登録はウィンドウの登録ボタン（8 ページ）で行ってください"}));
  }
  if (!notKept.empty())
    c.Line(c.Say({"the previous contents could not be kept: ", kNotKeptText}) + notKept);
  return c.Finish(ExitStatus::Done);
}

}  // namespace

int RunArchiveCommand(CommandContext& c) {
  const std::vector<std::string>& words = c.Words();
  // The size is tested first because words may hold the command alone; an empty verb then leads to
  // the usage text. Options are not among the three words expected here.
  const std::string verb = words.size() > 1 ? words[1] : "";
  if ((verb != "create" && verb != "restore") || words.size() != 3)
    return c.Finish(ExitStatus::Usage,
                    c.Say({"usage: tavicust archive create FILE.tar.gz | restore FILE.tar.gz "
                           "--client-folder DIR [--yes] [--register]",
                           "使い方: tavicust archive create FILE.tar.gz | restore FILE.tar.gz "
                           "--client-folder DIR [--yes] [--register]"}));
  if (verb == "create") return Create(c, words[2]);
  return Restore(c, words[2]);
}
