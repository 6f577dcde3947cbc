// Reading the icon resources of Windows program files, with every offset checked against the file.
#include "dialogs/iconfile.h"

#include <QBuffer>
#include <QImageReader>
#include <cstdint>
#include <map>

#include "platform/atomicfile.h"

namespace {

constexpr std::uint32_t kRtIcon = 3;
constexpr std::uint32_t kRtGroupIcon = 14;
constexpr std::uint32_t kMaxEntries = 4096;
constexpr std::size_t kMaxFileBytes = 64 << 20;

class PeReader {
 public:
  explicit PeReader(std::string_view d) : d_(d) {}

  bool U16(std::uint64_t off, std::uint32_t& v) const {
    if (off + 2 > d_.size()) return false;
    v = Byte(off) | Byte(off + 1) << 8;
    return true;
  }
  bool U32(std::uint64_t off, std::uint32_t& v) const {
    if (off + 4 > d_.size()) return false;
    v = Byte(off) | Byte(off + 1) << 8 | Byte(off + 2) << 16 | std::uint32_t(Byte(off + 3)) << 24;
    return true;
  }
  bool Slice(std::uint64_t off, std::uint64_t size, std::string_view& out) const {
    // Subtracting only after the first test keeps the unsigned difference from wrapping, and a
    // huge size has no sum to overflow.
    if (off > d_.size() || size > d_.size() - off) return false;
    out = d_.substr(off, size);
    return true;
  }

  // Finds the resource section; false when the file is no PE file or has none.
  bool Open() {
    std::uint32_t mz = 0, lfanew = 0, sig = 0;
    if (!U16(0, mz) || mz != 0x5A4D || !U32(0x3C, lfanew) || !U32(lfanew, sig) || sig != 0x00004550)
      return false;
    std::uint64_t coff = std::uint64_t(lfanew) + 4;
    std::uint32_t sections = 0, optSize = 0, magic = 0;
    if (!U16(coff + 2, sections) || !U16(coff + 16, optSize)) return false;
    std::uint64_t opt = coff + 20;
    if (!U16(opt, magic)) return false;
    // The 64-bit header form puts the directory count 16 bytes later than the 32-bit one; the next
    // test rejects any other magic before the offset is used.
    std::uint64_t countAt = magic == 0x20B ? opt + 108 : opt + 92;
    std::uint64_t dirs = countAt + 4;
    if (magic != 0x10B && magic != 0x20B) return false;
    std::uint32_t dirCount = 0, resRva = 0;
    if (!U32(countAt, dirCount) || dirCount < 3 || !U32(dirs + 16, resRva) || resRva == 0)
      return false;
    sectionTable_ = opt + optSize;
    sectionCount_ = sections;
    return RvaToOffset(resRva, base_);
  }

  // Resources are addressed by their place in memory, so the section's load address is swapped for
  // its file position: with va 0x3000 and raw 0x1200, rva 0x3010 gives 0x1210.
  bool RvaToOffset(std::uint32_t rva, std::uint64_t& off) const {
    for (std::uint32_t i = 0; i < sectionCount_; ++i) {
      std::uint64_t s = sectionTable_ + std::uint64_t(i) * 40;
      std::uint32_t vsize = 0, va = 0, rawSize = 0, raw = 0;
      if (!U32(s + 8, vsize) || !U32(s + 12, va) || !U32(s + 16, rawSize) || !U32(s + 20, raw))
        return false;
      std::uint64_t span = std::max(vsize, rawSize);
      if (rva >= va && rva < std::uint64_t(va) + span) {
        off = std::uint64_t(raw) + (rva - va);
        return off < d_.size();
      }
    }
    return false;
  }

  struct Entry {
    std::uint32_t id;  // or the name's offset, with named set
    bool named;
    bool directory;
    std::uint64_t target;  // file offset of the subdirectory or data entry
  };
  // The entries of the resource directory at a file offset: named ones first, then ids,
  // as they are stored.
  std::vector<Entry> Entries(std::uint64_t dir) const {
    std::vector<Entry> out;
    std::uint32_t named = 0, ids = 0;
    if (!U16(dir + 12, named) || !U16(dir + 14, ids) || named + ids > kMaxEntries) return out;
    for (std::uint32_t i = 0; i < named + ids; ++i) {
      std::uint32_t name = 0, target = 0;
      if (!U32(dir + 16 + std::uint64_t(i) * 8, name) ||
          !U32(dir + 20 + std::uint64_t(i) * 8, target))
        break;
      // The top bit of each word is a flag: in the first it marks a name, in the second a
      // subdirectory. The rest of the second word counts from the resource base, so 0x80000018
      // means the directory at base_ + 0x18.
      out.push_back({name & 0x7FFFFFFF, (name & 0x80000000u) != 0, (target & 0x80000000u) != 0,
                     base_ + (target & 0x7FFFFFFF)});
    }
    return out;
  }
  // The data of the first leaf below an entry (the first language of a resource).
  bool Leaf(const Entry& e, std::string_view& data, int depth = 0) const {
    // Ends the walk when directories point back at themselves or at each other.
    if (depth > 3) return false;
    if (e.directory) {
      // Only the first entry of each level: a damaged file must not make the walk explode.
      std::vector<Entry> subs = Entries(e.target);
      return !subs.empty() && Leaf(subs.front(), data, depth + 1);
    }
    std::uint32_t rva = 0, size = 0;
    std::uint64_t off = 0;
    return U32(e.target, rva) && U32(e.target + 4, size) && RvaToOffset(rva, off) &&
           Slice(off, size, data);
  }
  std::vector<Entry> Type(std::uint32_t type) const {
    for (const auto& e : Entries(base_))
      if (!e.named && e.id == type && e.directory) return Entries(e.target);
    return {};
  }

 private:
  // Does no range check of its own: U16 and U32 test the whole span before calling it. The cast
  // keeps bytes from 0x80 up from being sign-extended into the shifted value.
  std::uint32_t Byte(std::uint64_t off) const { return static_cast<unsigned char>(d_[off]); }
  std::string_view d_;
  std::uint64_t base_ = 0;
  std::uint64_t sectionTable_ = 0;
  std::uint32_t sectionCount_ = 0;
};

void Put16(std::string& s, std::uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8 & 0xFF);
}
void Put32(std::string& s, std::uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// The image of an .ico whose size is nearest the list's 32 pixels, larger ones first.
QImage BestImage(const QByteArray& bytes, const char* format) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  QImage best;
  for (int i = 0; i < 64; ++i) {
    QImage image = reader.read();
    if (image.isNull()) break;
    auto score = [](const QImage& im) {
      int w = im.width();
      // Widths of 16, 48 and 256 score 984, 16 and 224, so 48 wins; on a tie the earlier image
      // stays.
      return w >= 32 ? w - 32 : 1000 - w;
    };
    if (best.isNull() || score(image) < score(best)) best = image;
    if (!reader.jumpToNextImage()) break;
  }
  return best;
}

}  // namespace

std::vector<std::string> PeIconGroups(std::string_view file) {
  std::vector<std::string> groups;
  PeReader pe(file);
  if (!pe.Open()) return groups;
  std::map<std::uint32_t, std::string_view> icons;
  for (const auto& e : pe.Type(kRtIcon)) {
    std::string_view data;
    // The views point into file, so its bytes must stay in place until the groups are built. For a
    // repeated id the first one is kept.
    if (!e.named && pe.Leaf(e, data)) icons.emplace(e.id, data);
  }
  for (const auto& e : pe.Type(kRtGroupIcon)) {
    std::string_view dir;
    if (!pe.Leaf(e, dir)) continue;
    PeReader g(dir);
    std::uint32_t type = 0, count = 0;
    if (!g.U16(2, type) || type != 1 || !g.U16(4, count)) continue;
    struct Item {
      std::string header;  // the first twelve bytes of the .ico directory entry
      std::string_view image;
    };
    std::vector<Item> items;
    for (std::uint32_t i = 0; i < count && i < 256; ++i) {
      std::string_view entry;
      std::uint32_t id = 0;
      // Group entries take 14 bytes: eight that are copied as they are, four of size, then the
      // image id at 12.
      if (!g.Slice(6 + std::uint64_t(i) * 14, 14, entry) || !g.U16(6 + i * 14 + 12, id)) break;
      auto it = icons.find(id);
      if (it == icons.end()) continue;
      std::string header(entry.substr(0, 8));
      // The size comes from the data found, not from the group entry, so it agrees with the bytes
      // appended below.
      Put32(header, static_cast<std::uint32_t>(it->second.size()));
      items.push_back({header, it->second});
    }
    if (items.empty()) continue;
    std::string ico;
    Put16(ico, 0);
    Put16(ico, 1);
    Put16(ico, static_cast<std::uint32_t>(items.size()));
    // Images start after the 6-byte header and 16 bytes per entry: two items put the first at 38
    // and, if it is 100 bytes long, the second at 138.
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(items.size());
    for (const auto& item : items) {
      ico += item.header;
      Put32(ico, offset);
      offset += static_cast<std::uint32_t>(item.image.size());
    }
    for (const auto& item : items) ico.append(item.image);
    groups.push_back(std::move(ico));
  }
  return groups;
}

std::vector<QImage> IconsInFile(const std::string& path) {
  std::vector<QImage> out;
  std::string read;
  if (!ReadFileBytes(path, read, kMaxFileBytes)) return out;
  const QByteArray bytes = QByteArray::fromStdString(read);
  std::vector<std::string> groups =
      PeIconGroups(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  if (!groups.empty()) {
    // A group Qt cannot decode leaves a null image in its place, so positions in the result still
    // match the groups.
    for (const auto& g : groups) out.push_back(BestImage(QByteArray::fromStdString(g), "ico"));
    return out;
  }
  QImage image = BestImage(bytes, nullptr);
  if (!image.isNull()) out.push_back(image);
  return out;
}
