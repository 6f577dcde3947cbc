// Timings of the import of other programs' CSV of 100,000 contacts, in the layouts and
// encodings they come in, against iconv(3) reading and writing the same bytes (the file's
// encoding to UTF-8, then UTF-8 to CP932, in memory).
//
// Run: otherbooks_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "addressbook/otherbooks.h"
#include "platform/readfile.h"

namespace {

constexpr int kContacts = 100'000;

struct Sample {
  const char* name;
  const char* iconvName;  // the file's encoding for iconv
  std::string bytes;
};

std::string Utf16Le(const std::u16string& text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t u : text) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  return bytes;
}

// Google's layout with two addresses in a cell, Thunderbird's separated by semicolons with a
// secondary address, Outlook's in code page 1252 and in UTF-16 without a mark.
const std::vector<Sample>& Samples() {
  static const std::vector<Sample> samples = [] {
    std::string google =
        "\xEF\xBB\xBF"
        "First Name,Middle Name,Last Name,Notes,Labels,E-mail 1 - Label,E-mail 1 - Value,"
        "E-mail 2 - Label,E-mail 2 - Value\r\n";
    std::string thunderbird =
        "First Name;Last Name;Display Name;Primary Email;Secondary Email;Notes\r\n";
    std::string cp1252 = "Name,E-mail Address,Notes\r\n";
    std::u16string utf16 = u"First Name,Last Name,E-mail Address,E-mail 2 Address,Notes\r\n";
    for (int i = 0; i < kContacts; ++i) {
      const std::string n = std::to_string(i);
      const std::u16string u(n.begin(), n.end());
      google += "太郎" + n + ",,山田,\"友人, 会社の同僚\",* myContacts,* Home,taro" + n +
                "@example.jp ::: alt" + n + "@example.jp,Work,t" + n + "@work.example.jp\r\n";
      thunderbird += "Taro" + n + ";Yamada;Taro Yamada " + n + ";t" + n + "@example.jp;s" + n +
                     "@example.jp;note " + n + "\r\n";
      cp1252 += "J\xFCrgen M\xFCller " + n + ",j" + n +
                "@example.de,Gr\xFC\xDF"
                "e\r\n";
      utf16 += u"Zoë" + u + u",Müller,z" + u + u"@example.de,,Grüße\r\n";
    }
    return std::vector<Sample>{{"Google", "UTF-8", std::move(google)},
                               {"ThunderbirdSemicolon", "UTF-8", std::move(thunderbird)},
                               {"OutlookExpressCp1252", "WINDOWS-1252", std::move(cp1252)},
                               {"OutlookUtf16NoMark", "UTF-16LE", Utf16Le(utf16)}};
  }();
  return samples;
}

void BM_ImportOtherBook(benchmark::State& state) {
  const Sample& sample = Samples()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(sample.name);
  for (auto _ : state) {
    MemoryByteSource source(sample.bytes);
    // The shipped recipes' columns, which an English Outlook Express file lacks.
    static const std::vector<std::string> recipe = {"表示名", "電子メール アドレス", "メモ"};
    OtherBook book = ReadOtherBook(source, true, nullptr, kOtherBookSampleBytes, &recipe);
    if (book.kind != OtherBook::Book || book.summary.entries < kContacts)
      state.SkipWithError("not read as another program's book");
    benchmark::DoNotOptimize(book.records.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(sample.bytes.size()));
}

std::string Iconv(const std::string& in, const char* from, const char* to) {
  iconv_t cd = iconv_open(to, from);
  std::string out(in.size() * 2 + 16, '\0');
  char* inPtr = const_cast<char*>(in.data());
  std::size_t inLeft = in.size();
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  while (inLeft != 0) {
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1)) break;
    // A character the target lacks: passed over, as the yardstick only needs the work.
    ++inPtr;
    --inLeft;
  }
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

// The yardstick: the same bytes read into UTF-8 and written as CP932 by iconv.
void BM_IconvSameBytes(benchmark::State& state) {
  const Sample& sample = Samples()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(sample.name);
  for (auto _ : state) {
    std::string cp932 =
        Iconv(Iconv(sample.bytes, sample.iconvName, "UTF-8"), "UTF-8", "CP932//TRANSLIT");
    benchmark::DoNotOptimize(cp932.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(sample.bytes.size()));
}

void Formats(benchmark::internal::Benchmark* b) {
  for (int i = 0; i < 4; ++i) b->Arg(i);
  b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_ImportOtherBook)->Apply(Formats);
BENCHMARK(BM_IconvSameBytes)->Apply(Formats);

}  // namespace

BENCHMARK_MAIN();
