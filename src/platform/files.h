// Files: line reading, stamps, temporary-then-rename outputs, case-insensitive lookup.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// fgets-style piece read: stores at most size - 1 bytes into buf, stopping after an LF,
// and terminates. A CR directly before the LF is dropped ("\r\n" becomes "\n").
// Returns buf, or nullptr when nothing could be read (end of file or error).
char* read_line_piece(char* buf, int size, std::FILE* f);

// Raw piece read of a stream opened "rb": at most size - 1 bytes, stopping after an LF;
// CR bytes are kept as they are. Terminates the piece and returns its length in bytes (at
// least 1), or -1 when nothing could be read (end of file or error).
int read_raw_line_piece(char* buf, int size, std::FILE* f);

// File stamp without opening: last-write time in ns since the epoch and size in bytes.
// Returns 1, or 0 when the file does not exist (the outputs are then left as they are).
int file_stamp(const std::string& path, int64_t* mtime_ns, int64_t* size);
// Last-write time in ns, or -1 when the file does not exist.
int64_t file_write_time_ns(const std::string& path);
bool file_exists(const std::string& path);
bool dir_exists(const std::string& path);

int remove_file(const std::string& path);                           // 1 or 0
int rename_file(const std::string& from, const std::string& to);    // 1 or 0, replaces `to`
int make_dir(const std::string& path);        // one level; 1 made or exists, 0 failed

// An output written to a temporary name beside the target and renamed over it on commit.
struct TempOutput {
  std::FILE* file = nullptr;
  std::string target;
  std::string temp_path;
};
// Opens a temporary file in the target's folder ("wb"). Returns 1 or 0.
int temp_output_open(TempOutput& out, const std::string& target);
// Flushes and closes, checking every step, then renames over the target. On any failure the
// temporary file is removed and the target left untouched. Returns 1 or 0.
int temp_output_commit(TempOutput& out);
// Closes and removes the temporary file; the target is untouched.
void temp_output_abandon(TempOutput& out);

// A fixed name in a folder: the exact name if it exists, else the first entry whose name
// equals it without regard to ASCII case. Returns the full path ("" when none exists).
std::string find_file_nocase(const std::string& folder, const std::string& name);
// Opens a fixed name in a folder found as find_file_nocase finds it. Returns the stream or
// null; *path_out (when given) receives the path that was opened ("" when none).
std::FILE* open_file_nocase(const std::string& folder, const std::string& name,
                            const char* mode, std::string* path_out);
// Same for a full path: looks the last component up in its folder.
std::string find_path_nocase(const std::string& path);

// Test seam: the next n temp_output_commit calls fail as a write error would.
void files_inject_commit_failures(int n);
