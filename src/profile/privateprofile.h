// Byte-level access to profile ("ini") files with the rules of the Windows profile functions.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/writeerror.h"

// A profile file read and parsed once, its sections and keys indexed, edited in memory and
// written back by one atomic replacement. The rules are the Windows ones: names match without
// regard to ASCII case (double-byte aware), a section ends at the next header, the first of two
// equal sections or keys counts, a value is cut to bufferSize - 1 bytes. A write changes only
// the one line it touches (or adds a key line after the section's last key line, or a new
// section at the end); everything else keeps its bytes.
class ProfileDocument {
 public:
  // An empty document bound to no file: Commit fails.
  ProfileDocument();
  // Reads filePath once. A missing or unreadable file gives an empty document: reads give
  // their defaults and Commit creates the file.
  explicit ProfileDocument(const std::string& filePath);
  // A document of bytes held in memory, bound to no file.
  static ProfileDocument FromBytes(std::string bytes);
  ~ProfileDocument();
  ProfileDocument(ProfileDocument&&) noexcept;
  ProfileDocument& operator=(ProfileDocument&&) noexcept;
  ProfileDocument(const ProfileDocument&) = delete;
  ProfileDocument& operator=(const ProfileDocument&) = delete;

  // The value of key in section (bytes, cut to bufferSize - 1), or the default (trailing
  // spaces removed, cut the same way) when the section or key is missing.
  std::string Get(const std::string& section, const std::string& key,
                  const std::string& defaultValue, std::size_t bufferSize) const;
  bool HasSection(const std::string& section) const;
  bool HasKey(const std::string& section, const std::string& key) const;
  // The sections and keys that reads see, in file order, each as first written: the second
  // of two equal sections or keys is left out. Values are whole (not cut), as bytes.
  struct Key {
    std::string name, value;
  };
  struct Section {
    std::string name;
    std::vector<Key> keys;
  };
  std::vector<Section> Sections() const;
  // Sets key in section to value, adding the section or the key when missing.
  void Set(const std::string& section, const std::string& key, const std::string& value);
  // The file's bytes with every Set applied.
  std::string Bytes() const;
  // Writes the document over its file with one atomic replacement when anything changed.
  // True when nothing changed or the write succeeded; on failure the file is untouched and
  // the edits stay pending, and error, when given, says why.
  bool Commit(WriteError* error = nullptr);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// One read of one key from the file as it is now on disk.
std::string GetPrivateProfileBytes(const std::string& section, const std::string& key,
                                   const std::string& defaultValue, std::size_t bufferSize,
                                   const std::string& filePath);
// One write of one key: the file is read, changed and replaced atomically. False on any
// failure, with the original file untouched.
bool WritePrivateProfileBytes(const std::string& section, const std::string& key,
                              const std::string& value, const std::string& filePath);
