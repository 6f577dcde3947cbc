// tavicust book show | export FILE [--format F] | import FILE [--yes]: the client's address book,
// written and read through the window's own export and import, their questions answered by the
// command's arguments.
#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <cstdio>
#include <iostream>

#include "addressbook/bookformat.h"
#include "addressbook/exchange.h"
#include "commands/commandcontext.h"
#include "common/filedialog.h"
#include "common/helpers.h"
#include "common/unattendeddialogs.h"
#include "platform/codepage.h"
#include "platform/text.h"
#include "wine/runningclient.h"

namespace {

using namespace addressbook_text;

// Reads the bytes as UTF-8, so text in another encoding has to be converted before it comes here,
// as Show does with the book's CP932 strings.
QString Q(const std::string& s) { return QString::fromStdString(s); }

std::string DefinitionPath() {
  return (QCoreApplication::applicationDirPath() + "/TaviCust.opt").toStdString();
}

// The book the window's exchange reads and writes: Address.lst, else Address.dat.
AddressExchange ExchangeOf(const std::string& folder, Dialogs& dialogs) {
  // The exchange is handed the address of the dialogs, so that object has to outlive the call
  // using it; Export and Import both hold it as a local.
  return AddressExchange{folder, false, DefinitionPath(), &dialogs};
}

// The export's file types by name, as the entries of its save dialog's filter.
struct ExportFormat {
  const char* name;
  int filterEntry;
};
// Filter entries count from 1 while kExportSuffixes counts from 0, so Export looks a suffix up at
// the entry minus one: "csv" is entry 1 and takes index 0. An entry of 0 must not appear here,
// since Export uses 0 for a name it did not find.
constexpr ExportFormat kExportFormats[] = {
    {"csv", 1},
    {"csv-utf8", kExportUtf8Csv},
    {"vcard", kExportVCard},
    {"vcard-folder", kExportVCardFolder},
    {"csv-google", kExportGoogleCsv},
    {"csv-thunderbird", kExportThunderbirdCsv},
    {"ldif", kExportLdif},
    {"mutt", kExportMuttAliases},
};

// The questions of the export and the import answered as the command's arguments say, and
// what they tell the user kept for the command's output.
class CommandDialogs final : public UnattendedDialogs {
 public:
  CommandDialogs(CommandContext& context, std::string file, int filterEntry = 1)
      : UnattendedDialogs(MsgResult::Yes), context_(context), filterEntry_(filterEntry) {
    // filePath belongs to the base class, so it can't stand in the initializer list and is set in
    // the body.
    filePath = std::move(file);
  }
  MsgResult Message(const std::string& text, const std::string& title, MsgIcon icon,
                    MsgButtons buttons, MsgDefault byDefault) override {
    // Texts with only an OK button are statements, not questions, and are kept for the command's
    // result. Their line ends turn from CRLF into LF for the terminal.
    if (buttons == MsgButtons::Ok) said.push_back(ReplaceAll(text, "\r\n", "\n"));
    // The import's first question is the one the preview answers on the command line.
    return UnattendedDialogs::Message(text, title, icon, buttons, byDefault);
  }
  std::string SaveFile(const FileDialogRequest& request, int* chosenFilter) override {
    // The save dialog reports the chosen file type through this pointer, which may be null; this
    // is how --format reaches the export.
    if (chosenFilter) *chosenFilter = filterEntry_;
    return UnattendedDialogs::SaveFile(request, chosenFilter);
  }
  // Decides the import in a fixed order: a refused merge, then --dry-run, then --yes, then the
  // question at the terminal. Several outcomes return the same kImportCancelled, so a flag is set
  // first and Import reads the flags afterwards to choose the exit status and message.
  ImportChoice ShowImportPreview(const ImportPreview& preview) override {
    previewed = true;
    // Stored before any decision, so the JSON answer carries the preview even when the import is
    // then refused or cancelled.
    context_.Answer()["preview"] = PreviewJson(preview);
    if (!context_.Json()) PrintPreview(preview);
    // Tested ahead of --dry-run, so a trial run with --merge also reports that the file offers no
    // adding.
    if (context_.Merge() && !preview.offerAdd) {
      mergeRefused = true;
      return kImportCancelled;
    }
    const ImportChoice choice = context_.Merge() ? kImportAdd : kImportReplace;
    // --dry-run: the preview only; whether the book would change is the answer.
    if (context_.DryRun()) {
      dryRun = true;
      // With 3 entries in the file of which 0 are new, a merge would change nothing, while
      // replacing counts as a change because entries is above 0.
      wouldChange = context_.Merge() ? preview.added > 0 : preview.entries > 0;
      return kImportCancelled;
    }
    // Comes after the --dry-run test, so giving both options still writes nothing.
    if (context_.Yes()) return choice;
    // Without a terminal on stdin nobody can answer, so the import ends with NeedsYes instead of
    // waiting for or consuming piped input.
    if (!::isatty(STDIN_FILENO)) {
      needsYes = true;
      return kImportCancelled;
    }
    // Asked on stderr, which keeps stdout for the result, above all the single JSON object of
    // --json.
    std::fprintf(stderr, "%s [y/N] ",
                 context_
                     .Say(context_.Merge() ? Said{"Add these entries to the address book?",
                                                  "これらの項目をアドレス帳に追加しますか？"}
                                           : Said{"Replace the address book with these entries?",
                                                  "アドレス帳をこの内容で置き換えますか？"})
                     .c_str());
    std::string answer;
    // At end of input the answer stays empty and counts as a no, as does everything but the three
    // spellings below.
    std::getline(std::cin, answer);
    return answer == "y" || answer == "Y" || answer == "yes" ? choice : kImportCancelled;
  }

  std::vector<std::string> said;
  bool previewed = false;
  // Set when confirmation was required but stdin was no terminal; Import turns it into
  // ExitStatus::NeedsYes.
  bool needsYes = false;
  bool mergeRefused = false;
  bool dryRun = false, wouldChange = false;  // --dry-run: the preview was shown, nothing written //
                                             // --merge for a file whose import offers no adding

 private:
  static QJsonObject PreviewJson(const ImportPreview& preview) {
    QJsonObject json;
    // QJsonValue has no constructor for size_t, and without the cast the choice among its number
    // types would be ambiguous.
    json["entries"] = static_cast<qint64>(preview.entries);
    json["format"] = Q(preview.format);
    json["encoding"] = Q(preview.encoding);
    json["book"] = Q(preview.bookPath);
    QJsonArray first;
    for (const ImportPreviewEntry& entry : preview.first)
      first.append(QJsonObject{{"address", Q(entry.addressText)}, {"comment", Q(entry.comment)}});
    json["first"] = first;
    return json;
  }
  // On stderr: the output proper is the command's result.
  void PrintPreview(const ImportPreview& preview) const {
    std::fprintf(
        stderr, "%s: %zu\n%s: %s\n%s: %s\n%s: %s\n", context_.Say({"entries", "件数"}).c_str(),
        preview.entries, context_.Say({"read as", "形式"}).c_str(), preview.format.c_str(),
        context_.Say({"encoding", "文字コード"}).c_str(), preview.encoding.c_str(),
        context_.Say({"replaces", "置き換えるアドレス帳"}).c_str(), preview.bookPath.c_str());
    for (const ImportPreviewEntry& entry : preview.first)
      std::fprintf(stderr, "  %s\t%s\n", entry.addressText.c_str(), entry.comment.c_str());
  }

  CommandContext& context_;
  // Used by SaveFile alone; an import leaves it at the constructor's default.
  int filterEntry_;
};

// Puts one space between texts: "a" and "b" give "a b". An empty list gives an empty string, for
// which Finish prints no message.
std::string Joined(const std::vector<std::string>& texts) {
  std::string all;
  for (const std::string& text : texts) all += (all.empty() ? "" : " ") + text;
  return all;
}

// A missing book and an unreadable one end with the same message. A book without entries is no
// failure: it gives an empty "entries" array and Done.
int Show(CommandContext& c, const std::string& folder) {
  const BookLocation book = AddressBookPath(folder, false);
  std::string text;
  if (!FileExists(book.path) || !ReadTextFile(book.path, text))
    return c.Finish(ExitStatus::Failed, book.path + ": " + kBookMissing);
  QJsonArray rows;
  for (const AddressEntry& entry : ReadBookEntries(text, book.newFormat)) {
    // Converted once here, since both the JSON row and the text line need UTF-8.
    const std::string address = FromCp932(entry.addressText), comment = FromCp932(entry.comment);
    rows.append(QJsonObject{{"address", Q(address)}, {"comment", Q(comment)}});
    // The tab is written only before a comment, so an entry without one is the bare address.
    c.Line(comment.empty() ? address : address + "\t" + comment);
  }
  c.Answer()["book"] = Q(book.path);
  c.Answer()["layout"] = book.newFormat ? "Address.lst" : "Address.dat";
  c.Answer()["entries"] = rows;
  return c.Finish(ExitStatus::Done);
}

int Export(CommandContext& c, const std::string& folder, const std::string& file) {
  // Without --format the name decides, as the dialog's "All" entry does.
  int filterEntry = kExportAll;
  if (!c.Format().empty()) {
    // Marks the name as not found until the table supplies an entry, so an unknown --format ends
    // as a usage error before anything is exported.
    filterEntry = 0;
    for (const ExportFormat& format : kExportFormats)
      if (c.Format() == format.name) filterEntry = format.filterEntry;
    if (!filterEntry)
      return c.Finish(ExitStatus::Usage,
                      c.Say({"--format takes csv, csv-utf8, vcard, vcard-folder, csv-google, "
                             "csv-thunderbird, ldif or mutt",
                             "--format には csv、csv-utf8、vcard、vcard-folder、csv-google、"
                             "csv-thunderbird、ldif、mutt のどれかを指定します"}));
  }
  CommandDialogs dialogs(c, file, filterEntry);
  const bool written = ExportAddressBook(ExchangeOf(folder, dialogs));
  // Set before the failure return, so the JSON answer tells in both cases whether a file was
  // written.
  c.Answer()["changed"] = written;
  if (!written) return c.Finish(ExitStatus::Failed, Joined(dialogs.said));
  // The name the export wrote: a typed name without a suffix gets its type's, as in the dialog.
  const std::string target = AddMissingSuffix(file, kExportSuffixes[filterEntry - 1]);
  c.Answer()["file"] = Q(target);
  c.Line(c.Say({"exported to ", "エクスポートしました: "}) + target);
  return c.Finish(ExitStatus::Done);
}

int Import(CommandContext& c, const std::string& folder, const std::string& file) {
  if (!FileExists(file))
    return c.Finish(ExitStatus::Failed, file + c.Say({": no such file", ": ファイルがありません"}));
  // Tested before the import starts, so a running client ends even a --dry-run with ClientRunning,
  // without a preview.
  if (const ClientKind running = RunningClientOf(folder); running != ClientKind::None) {
    c.Answer()["changed"] = false;
    return c.Finish(ExitStatus::ClientRunning,
                    ClientTitle(running) + c.Say({" is running: the address book is not written",
                                                  "が起動しています。アドレス帳は書き込みません"}));
  }
  CommandDialogs dialogs(c, file);
  const bool written = ImportAddressBook(ExchangeOf(folder, dialogs));
  c.Answer()["changed"] = written;
  // The flags are read before the plain !written test, because a cancelled import looks the same
  // there and would be reported as Failed. For a dry run "changed" is overwritten with what the
  // import would have done.
  if (dialogs.dryRun) {
    c.Answer()["changed"] = dialogs.wouldChange;
    return c.Finish(ExitStatus::Done);
  }
  if (dialogs.mergeRefused)
    return c.Finish(ExitStatus::Failed,
                    c.Say({"this file's entries cannot be added, only replace the book: no --merge",
                           "このファイルは追加できません（置き換えのみ）。--merge は使えません"}));
  if (dialogs.needsYes)
    return c.Finish(ExitStatus::NeedsYes,
                    c.Say({"an import replaces the address book: confirm it with --yes",
                           "インポートはアドレス帳を置き換えます。--yes で確認してください"}));
  // A "no" at the prompt ends here too, with whatever texts the import gave as the message.
  if (!written) return c.Finish(ExitStatus::Failed, Joined(dialogs.said));
  c.Answer()["message"] = Q(Joined(dialogs.said));
  c.Line(Joined(dialogs.said));
  return c.Finish(ExitStatus::Done);
}

}  // namespace

int RunBookCommand(CommandContext& c) {
  const std::vector<std::string>& words = c.Words();
  const std::string verb = words.size() > 1 ? words[1] : "";
  // The count includes "book" itself, so "book show" has 2 words and "book export out.csv" has 3.
  // Surplus words are a usage error, and words[2] further down surely exists for export and
  // import.
  const bool known = (verb == "show" && words.size() == 2) ||
                     ((verb == "export" || verb == "import") && words.size() == 3);
  if (!known)
    return c.Finish(ExitStatus::Usage,
                    c.Say({"usage: tavicust book show | export FILE [--format F] | import FILE "
                           "[--merge] [--yes] [--dry-run]",
                           "使い方: tavicust book show | export FILE [--format F] | import FILE "
                           "[--merge] [--yes] [--dry-run]"}));
  if (verb == "import" && !c.Format().empty())
    return c.Finish(ExitStatus::Usage,
                    c.Say({"the import tells the file's format by its contents: no --format",
                           "インポートはファイルの内容で形式を判断します。--format は使えません"}));
  const std::string folder = c.ClientFolder();
  if (folder.empty()) return c.Finish(ExitStatus::Failed, c.Error());
  if (verb == "show") return Show(c, folder);
  // Resolved against the working directory, so the output names the full path: "out.csv" given in
  // /tmp becomes "/tmp/out.csv".
  const std::string file = QFileInfo(Q(words[2])).absoluteFilePath().toStdString();
  if (verb == "export") return Export(c, folder, file);
  return Import(c, folder, file);
}
