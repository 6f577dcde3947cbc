// Icons of Windows program files for the icon picker: a small built program, icon files, damaged
// files.
#include "dialogs/iconfile.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

#include "support/tempdir.h"

namespace {

void Put16(std::string& s, std::size_t at, std::uint32_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8 & 0xFF);
}
void Put32(std::string& s, std::size_t at, std::uint32_t v) {
  Put16(s, at, v & 0xFFFF);
  Put16(s, at + 2, v >> 16);
}

// A 16 x 16, 32-bit icon image in one colour (bytes B G R A), with an empty mask.
std::string IconImage(unsigned char b, unsigned char g, unsigned char r) {
  std::string dib(40, '\0');
  Put32(dib, 0, 40);
  Put32(dib, 4, 16);
  Put32(dib, 8, 32);  // colour and mask rows
  Put16(dib, 12, 1);
  Put16(dib, 14, 32);
  for (int i = 0; i < 256; ++i) dib += std::string{char(b), char(g), char(r), char(0xFF)};
  dib += std::string(16 * 4, '\0');
  return dib;
}

// GRPICONDIR with one entry naming the icon resource id.
std::string Group(std::uint32_t iconId, std::uint32_t bytes) {
  std::string g(6 + 14, '\0');
  Put16(g, 2, 1);
  Put16(g, 4, 1);
  g[6] = 16;
  g[7] = 16;
  Put16(g, 10, 1);
  Put16(g, 12, 32);
  Put32(g, 14, bytes);
  Put16(g, 18, iconId);
  return g;
}

// A PE32 file with one resource section: icons 1 (red) and 2 (blue), and the groups 100
// (icon 1) and 101 (icon 2), which are icon indexes 0 and 1.
std::string ProgramWithTwoIcons() {
  const std::string red = IconImage(0, 0, 0xFF), blue = IconImage(0xFF, 0, 0);
  const std::string g0 = Group(1, static_cast<std::uint32_t>(red.size())),
                    g1 = Group(2, static_cast<std::uint32_t>(blue.size()));
  const std::uint32_t rva = 0x1000;
  std::string rs(256, '\0');
  auto dir = [&](std::size_t at, std::vector<std::pair<std::uint32_t, std::uint32_t>> entries) {
    Put16(rs, at + 14, static_cast<std::uint32_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
      Put32(rs, at + 16 + i * 8, entries[i].first);
      Put32(rs, at + 20 + i * 8, entries[i].second);
    }
  };
  const std::uint32_t sub = 0x80000000u;
  dir(0, {{3, 32 | sub}, {14, 64 | sub}});
  dir(32, {{1, 96 | sub}, {2, 120 | sub}});
  dir(64, {{100, 144 | sub}, {101, 168 | sub}});
  const std::string* data[] = {&red, &blue, &g0, &g1};
  std::uint32_t dataAt = 256;
  for (std::uint32_t i = 0; i < 4; ++i) {
    dir(96 + i * 24, {{0x411, 192 + i * 16}});
    Put32(rs, 192 + i * 16, rva + dataAt);
    Put32(rs, 196 + i * 16, static_cast<std::uint32_t>(data[i]->size()));
    rs += *data[i];
    dataAt += static_cast<std::uint32_t>(data[i]->size());
  }

  std::string pe(0x200, '\0');
  pe[0] = 'M';
  pe[1] = 'Z';
  Put32(pe, 0x3C, 0x40);
  pe.replace(0x40, 4, std::string("PE\0\0", 4));
  Put16(pe, 0x44, 0x14C);
  Put16(pe, 0x46, 1);     // sections
  Put16(pe, 0x54, 0xE0);  // optional header size
  const std::size_t opt = 0x58;
  Put16(pe, opt, 0x10B);
  Put32(pe, opt + 92, 16);
  Put32(pe, opt + 96 + 16, rva);
  Put32(pe, opt + 96 + 20, static_cast<std::uint32_t>(rs.size()));
  const std::size_t section = opt + 0xE0;
  pe.replace(section, 5, ".rsrc");
  Put32(pe, section + 8, static_cast<std::uint32_t>(rs.size()));
  Put32(pe, section + 12, rva);
  Put32(pe, section + 16, static_cast<std::uint32_t>(rs.size()));
  Put32(pe, section + 20, 0x200);
  return pe + rs;
}

TEST(IconFile, ProgramIconGroupsComeInIndexOrder) {
  const std::string pe = ProgramWithTwoIcons();
  std::vector<std::string> groups = PeIconGroups(pe);
  ASSERT_EQ(groups.size(), 2u);
  for (const auto& ico : groups) {
    ASSERT_EQ(ico.size(), 6u + 16u + 1128u);
    EXPECT_EQ(ico.substr(0, 6), std::string("\0\0\1\0\1\0", 6));
    EXPECT_EQ(ico.substr(18, 4), std::string("\x16\0\0\0", 4));  // image right after the entry
  }
  EXPECT_EQ(groups[0].substr(22), IconImage(0, 0, 0xFF));
  EXPECT_EQ(groups[1].substr(22), IconImage(0xFF, 0, 0));

  TempDir dir;
  WriteBytes(dir.File("Tavi.exe"), pe);
  std::vector<QImage> images = IconsInFile(dir.File("Tavi.exe"));
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].size(), QSize(16, 16));
  EXPECT_EQ(QColor(images[0].pixel(8, 8)), QColor(Qt::red));
  EXPECT_EQ(QColor(images[1].pixel(8, 8)), QColor(Qt::blue));
}

TEST(IconFile, IconFileIsOneIconAndOtherFilesNone) {
  TempDir dir;
  WriteBytes(dir.File("mail.ico"), PeIconGroups(ProgramWithTwoIcons())[1]);
  std::vector<QImage> images = IconsInFile(dir.File("mail.ico"));
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(QColor(images[0].pixel(0, 0)), QColor(Qt::blue));
  WriteBytes(dir.File("notes.txt"), "MZ but not a program\r\n");
  EXPECT_TRUE(IconsInFile(dir.File("notes.txt")).empty());
  EXPECT_TRUE(IconsInFile(dir.File("missing.exe")).empty());
}

TEST(IconFile, DamagedProgramsGiveOnlyWhatCanBeReadWhole) {
  const std::string pe = ProgramWithTwoIcons();
  // Cut anywhere: a group is only given when its icon could be read whole.
  // The file ends with the two group directories of 20 bytes each.
  const std::size_t firstGroupEnd = pe.size() - 20;
  for (std::size_t n = 0; n < pe.size(); ++n) {
    auto groups = PeIconGroups(std::string_view(pe).substr(0, n));
    EXPECT_EQ(groups.size(), n >= firstGroupEnd ? 1u : 0u) << n;
  }
  // Any byte of the headers and the resource tree set to FF or 00: whatever comes out is
  // a well-formed icon file whose images lie inside it.
  auto u32 = [](const std::string& s, std::size_t at) {
    return std::uint32_t(static_cast<unsigned char>(s[at])) |
           std::uint32_t(static_cast<unsigned char>(s[at + 1])) << 8 |
           std::uint32_t(static_cast<unsigned char>(s[at + 2])) << 16 |
           std::uint32_t(static_cast<unsigned char>(s[at + 3])) << 24;
  };
  for (std::size_t at = 0; at < 0x200 + 256; ++at) {
    for (char v : {'\xFF', '\0'}) {
      std::string bad = pe;
      bad[at] = v;
      for (const auto& ico : PeIconGroups(bad)) {
        ASSERT_GE(ico.size(), 6u) << at;
        std::uint32_t count = u32(ico, 4) & 0xFFFF;
        ASSERT_GE(count, 1u) << at;
        ASSERT_GE(ico.size(), 6 + 16 * count) << at;
        for (std::uint32_t i = 0; i < count; ++i) {
          std::uint64_t size = u32(ico, 6 + 16 * i + 8), offset = u32(ico, 6 + 16 * i + 12);
          EXPECT_LE(offset + size, ico.size()) << at;
        }
      }
    }
  }
}

}  // namespace
