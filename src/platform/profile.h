// Private-profile (INI) files: read a key with a default, write a key in place.
// Sections and keys compare without regard to ASCII case; the first occurrence wins.
// A write keeps every other byte of the file and the file's own line ends.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The largest file read as a profile: far beyond any INI file, and small enough to hold.
// A larger one, or one that is no regular file, reads as no file.
constexpr uint64_t kProfileMaxBytes = 16u << 20;

// Value of [section] key in file, or `def` when the file, section or key is missing.
// Blanks round the key and the value are dropped, one pair of enclosing quotes ('' or "")
// is removed, and the result is cut to size - 1 bytes (the caller's buffer size).
std::string profile_get_string(const std::string& section, const std::string& key,
                               const std::string& def, const std::string& file, int size = 256);

// A file's text read once, for many look-ups by the rules of profile_get_string.
class ProfileText {
 public:
  // Reads file; a missing or unreadable file gives no keys.
  explicit ProfileText(const std::string& file);
  const std::string& file() const { return file_; }
  std::string get(const std::string& section, const std::string& key, const std::string& def,
                  int size = 256) const;

 private:
  std::string file_;
  std::string data_;
  bool read_ = false;
};

// Writes key=value into [section] of file: replaces the first occurrence in place,
// else appends the key after the section's last key, else appends the section at the end,
// else creates the file. Written through a temporary name and renamed. Returns 1 or 0.
int profile_write_string(const std::string& section, const std::string& key,
                         const std::string& value, const std::string& file);

// One key=value of a batch write.
struct ProfileEntry {
  std::string section, key, value;
};
// Writes the entries in order as profile_write_string would one by one, through one
// temporary copy and one rename: the file holds all old or all new values. Returns 1 or 0.
int profile_write_strings(const std::vector<ProfileEntry>& entries, const std::string& file);
