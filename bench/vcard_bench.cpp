// Timings of the vCard export and import of 100,000 contacts against iconv reading and
// writing the same bytes (UTF-8 to CP932 and back, in memory).
//
// Run: vcard_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "addressbook/vcard.h"
#include "platform/codepage.h"

namespace {

constexpr int kContacts = 100'000;

const std::vector<ContactEntry>& Contacts() {
  static const std::vector<ContactEntry> contacts = [] {
    std::vector<ContactEntry> c;
    c.reserve(kContacts);
    for (int i = 0; i < kContacts; ++i) {
      const std::string n = std::to_string(i);
      c.push_back(
          {"山田 太郎" + n, "user" + n + "@example.jp",
           i % 3 ? "友人, 会社の同僚 (営業部); 本社 3F の会議室で毎週月曜に打ち合わせ" : ""});
    }
    return c;
  }();
  return contacts;
}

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
    std::string back = FromCp932(ToCp932(Cards()));
    benchmark::DoNotOptimize(back.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(Cards().size()));
}
BENCHMARK(BM_IconvSameBytes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
