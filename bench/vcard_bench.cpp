// Timings of the export and import of 100,000 contacts in the formats for other programs
// (vCard, a folder of vCards, UTF-8 CSV in three layouts, LDIF, mutt aliases) against iconv
// reading and writing the same bytes (UTF-8 to CP932 and back, in memory): for each format,
// BM_Iconv/<format> is the yardstick of BM_Export/<format> and BM_Import/<format>.
//
// Run: vcard_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "addressbook/bookformat.h"
#include "addressbook/csvwriter.h"
#include "addressbook/exchange.h"
#include "addressbook/ldif.h"
#include "addressbook/muttalias.h"
#include "addressbook/vcard.h"
#include "common/unattendeddialogs.h"
#include "platform/atomicfile.h"
#include "platform/codepage.h"

namespace {

// Both the number of contacts the formats are fed and the number BM_VCardImport and BM_Import
// expect back, so changing it keeps the count checks right.
constexpr int kContacts = 100'000;

// Built on the first call and shared from then on, so every format works on the same names,
// addresses and comments.
const std::vector<ContactEntry>& Contacts() {
  static const std::vector<ContactEntry> contacts = [] {
    std::vector<ContactEntry> c;
    c.reserve(kContacts);
    for (int i = 0; i < kContacts; ++i) {
      const std::string n = std::to_string(i);
      // Contacts 0, 3, 6 and so on get no comment, 33,334 of the 100,000, so the writers' path for
      // an empty comment is timed too. The other comments hold a comma and a semicolon, which CSV
      // and vCard must quote or escape.
      c.push_back(
          {"山田 太郎" + n, "user" + n + "@example.jp",
           i % 3 ? "友人, 会社の同僚 (営業部); 本社 3F の会議室で毎週月曜に打ち合わせ" : ""});
    }
    return c;
  }();
  return contacts;
}

// One string of all the cards, end to end: the input of BM_VCardImport and BM_IconvSameBytes, and
// the byte count for all three vCard rates, which makes them comparable.
const std::string& Cards() {
  static const std::string cards = [] {
    std::string out;
    for (const ContactEntry& c : Contacts()) AppendVCard(out, c);
    return out;
  }();
  return cards;
}

void BM_VCardExport(benchmark::State& state) {
  for (auto _ : state) {
    std::string out;
    // The string starts empty in each iteration, so its growth is part of the time.
    for (const ContactEntry& c : Contacts()) AppendVCard(out, c);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(Cards().size()));
}
BENCHMARK(BM_VCardExport)->Unit(benchmark::kMillisecond);

void BM_VCardImport(benchmark::State& state) {
  for (auto _ : state) {
    VCardBook book = ReadVCards(Cards());
    // Checks the count alone: a lost or split card marks the run as failed, but a wrong field
    // would not.
    if (book.entries.size() != kContacts) state.SkipWithError("wrong number of entries");
    benchmark::DoNotOptimize(book.entries.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(Cards().size()));
}
BENCHMARK(BM_VCardImport)->Unit(benchmark::kMillisecond);

// The yardstick: the same bytes read into CP932 and written back to UTF-8 by iconv.
void BM_IconvSameBytes(benchmark::State& state) {
  for (auto _ : state) {
    // Two conversions per iteration, while the rate below counts the UTF-8 bytes once.
    std::string back = FromCp932(ToCp932(Cards()));
    benchmark::DoNotOptimize(back.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(Cards().size()));
}
BENCHMARK(BM_IconvSameBytes)->Unit(benchmark::kMillisecond);

// ---- the other formats ----

using Writer = std::string (*)(const std::vector<ContactEntry>&);

std::string Utf8Csv(const std::vector<ContactEntry>& c) {
  return BuildUtf8Csv(c, "表示名", "電子メール アドレス", "メモ");
}
// Joins the contents of the card files without their names and without touching the disk, which
// gives the folder export the same shape as the other writers.
std::string CardFolderBytes(const std::vector<ContactEntry>& c) {
  std::string all;
  for (const CardFile& f : BuildVCardFiles(c)) all += f.bytes;
  return all;
}

// Makes each format's text once and keeps it under its writer's address: BM_Import and BM_Iconv
// with BuildLdif get the same string. A std::map doesn't move its elements on insertion, so a
// returned reference stays good when other formats are added.
const std::string& Bytes(Writer write) {
  static std::map<Writer, std::string> made;
  auto [it, fresh] = made.try_emplace(write);
  if (fresh) it->second = write(Contacts());
  return it->second;
}

void SetBytes(benchmark::State& state, const std::string& bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes.size()));
}

void BM_Export(benchmark::State& state, Writer write) {
  for (auto _ : state) {
    std::string out = write(Contacts());
    benchmark::DoNotOptimize(out.data());
  }
  // Asked for after the loop, so that a first call, which runs the writer once more, is not timed.
  SetBytes(state, Bytes(write));
}
BENCHMARK_CAPTURE(BM_Export, utf8_csv, Utf8Csv)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, google_csv, BuildGoogleCsv)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, thunderbird_csv, BuildThunderbirdCsv)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, ldif, BuildLdif)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, mutt, BuildMuttAliases)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, vcard_folder_cards, CardFolderBytes)->Unit(benchmark::kMillisecond);

// Reader is a template parameter because the readers need only return something that converts to
// ContactRecords. The input is fetched before the loop, which keeps the writer's time out of the
// import's.
template <class Reader>
void BM_Import(benchmark::State& state, Writer write, Reader read) {
  const std::string& bytes = Bytes(write);
  for (auto _ : state) {
    ContactRecords book = read(bytes);
    if (book.entries.size() != kContacts) state.SkipWithError("wrong number of entries");
    benchmark::DoNotOptimize(book.entries.data());
  }
  SetBytes(state, bytes);
}
BENCHMARK_CAPTURE(BM_Import, ldif, BuildLdif, ReadLdif)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Import, mutt, BuildMuttAliases, ReadMuttAliases)
    ->Unit(benchmark::kMillisecond);

void BM_Iconv(benchmark::State& state, Writer write) {
  const std::string& bytes = Bytes(write);
  for (auto _ : state) {
    std::string back = FromCp932(ToCp932(bytes));
    benchmark::DoNotOptimize(back.data());
  }
  SetBytes(state, bytes);
}
// The names repeat those of BM_Export, which is how a result finds its yardstick; a format added
// there needs a line here.
BENCHMARK_CAPTURE(BM_Iconv, utf8_csv, Utf8Csv)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Iconv, google_csv, BuildGoogleCsv)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Iconv, thunderbird_csv, BuildThunderbirdCsv)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Iconv, ldif, BuildLdif)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Iconv, mutt, BuildMuttAliases)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Iconv, vcard_folder_cards, CardFolderBytes)->Unit(benchmark::kMillisecond);

// Answers the export's save dialog with a path and the folder entry.
class FolderAnswer : public UnattendedDialogs {
 public:
  std::string SaveFile(const FileDialogRequest&, int* chosenFilter) override {
    // The caller may pass null when it doesn't want the filter, hence the test.
    if (chosenFilter) *chosenFilter = addressbook_text::kExportVCardFolder;
    return filePath;
  }
};

// The folder export as it writes: 100,000 files into a fresh folder, through the export
// itself (the book read, converted and written).
void BM_VCardFolderWrite(benchmark::State& state) {
  QTemporaryDir dir;
  const std::string client = dir.path().toStdString() + "/";
  std::string book;
  for (const ContactEntry& c : Contacts())
    AppendNewFormatRecord(book, ToCp932(c.name + " <" + c.address + ">"), ToCp932(c.comment));
  if (!WriteFileAtomic(client + "Address.lst", book)) state.SkipWithError("book");
  for (auto _ : state) {
    // Removing the previous cards is not timed, and must come first so that the export meets no
    // existing folder.
    state.PauseTiming();
    const std::string cards = client + "cards";
    std::filesystem::remove_all(cards);
    FolderAnswer dialogs;
    dialogs.filePath = cards;
    state.ResumeTiming();
    if (!ExportAddressBook({client, false, client + "TaviCust.opt", &dialogs}))
      state.SkipWithError("export");
  }
  // Counts the contents of the cards as built in memory, the same figure as
  // BM_Export/vcard_folder_cards, so the two rates differ by the work around the cards.
  SetBytes(state, Bytes(CardFolderBytes));
}
// Fixed at one iteration; otherwise the library would choose the count itself and might write the
// 100,000 files several times.
BENCHMARK(BM_VCardFolderWrite)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
