// Files: line reading, stamps, temporary-then-rename outputs, case-insensitive lookup.
#pragma once
#include <cerrno>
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
// 1 or 0, replaces `to`; the folder of `to` is synced after the rename, so that a
// completed rename outlives a power loss. Refused (0, `to` untouched) when `to`, or the
// file a link there names, is no regular file (replaceable_file_kind).
int rename_file(const std::string& from, const std::string& to);
int make_dir(const std::string& path);        // one level; 1 made or exists, 0 failed

// The file a save onto path writes: path itself, or the end of its chain of symbolic
// links (a relative link taken from the link's folder), which need not exist. "" when a
// link cannot be read or the chain is longer than 40 links.
std::string output_file_path(const std::string& path);

// The cause an output is refused with when its target, or the file a link there names, is
// a device, a pipe or a socket: file_error_text gives "not a regular file". It lies beyond
// every errno value.
constexpr int kNotRegularFile = 0x10000;
// 1 when a save may put a new file in place of whatever path names (the end of its links):
// nothing, or a regular file. 0 otherwise, with errno (and last_file_error) EISDIR for a
// folder and kNotRegularFile for any other kind of file, which a save never replaces.
int replaceable_file_kind(const std::string& path);
// 1 when a save may replace the file at path: there is none, or it is a regular file
// (replaceable_file_kind) that the user may write and that has its owner's write bit (so a
// file without it is kept from root too). 0 otherwise, with errno (and last_file_error)
// EACCES, or the cause replaceable_file_kind gives.
int may_replace_file(const std::string& path);
// Gives the file `to` the mode of the file `from`, and its owner and group as far as the
// user may. 1, or 0 when `from` is not there or the mode cannot be set.
int copy_file_attributes(const std::string& from, const std::string& to);

// An output written beside the target and renamed over it on commit. The target is the
// file output_file_path gives: a save onto a link replaces the file the link names and
// leaves the link.
//
// The data go to an unnamed file (O_TMPFILE) in the target's folder, so that a process
// killed while it writes leaves nothing behind; temp_path is then empty. Only the commit
// names it, "<file>.tmp-<pid>-XXXXXX", for the moment before the rename. Where the file
// system refuses unnamed files the data go straight to such a name, locked (flock) while
// the process holds it. Either way the commit syncs the file before the rename and the
// folder after it.
struct TempOutput {
  std::FILE* file = nullptr;
  std::string target;
  std::string temp_path;  // the named temporary file; empty for an unnamed one
};
// Opens the output ("wb") in the folder of output_file_path(target), which becomes
// out.target. Refused (0, errno EACCES, nothing made) when that file exists and the user
// may not write it, or it has no write bit for its owner (so also for root); refused with
// kNotRegularFile (EISDIR for a folder) when it is no regular file. The new file
// gets the old one's mode, and its owner and group as far as the user may give them; a
// new file the mode 0666 less the umask. Stale temporaries of the same file are removed
// first (remove_stale_temporaries). Returns 1 or 0.
int temp_output_open(TempOutput& out, const std::string& target);
// The same, always under a temporary name (temp_path): for a writer that closes the
// stream and has another library write the file by its name before the rename.
int temp_output_open_named(TempOutput& out, const std::string& target);
// Flushes and syncs the file, checking every step, then renames it over
// output_file_path(target) (a caller may set target back to the name it opened) and syncs
// the folder. A target that has become something other than a regular file since the open
// is refused as the open refuses it. On any failure the temporary file is removed and the
// target left untouched. Returns 1 or 0.
int temp_output_commit(TempOutput& out);
// Closes and removes the temporary file; the target is untouched.
void temp_output_abandon(TempOutput& out);

// Removes the temporary files of saves onto `file` (a path as output_file_path gives it)
// that no live process holds: in its folder, entries named "<name>.tmp-<pid>-XXXXXX" (a
// decimal pid, six letters or digits) that are regular files of the user's own with one
// link, whose pid names no process (kill(pid, 0) fails with ESRCH) and on which no process
// holds a lock. Anything else, the temporaries of older versions among them, is kept.
// Returns the number removed.
int remove_stale_temporaries(const std::string& file);

// The errno of the last output open, write or commit of this thread that failed (through
// the functions here); 0 after an output opened fine. The messages of the writers add its
// text to their own.
int last_file_error();
// Records an errno for last_file_error (a writer that opens or writes a file itself).
void set_last_file_error(int error);
// The English text of an errno value whatever the locale ("Permission denied"); "" for 0;
// "not a regular file" for kNotRegularFile.
std::string file_error_text(int error);

// Flushes, syncs and closes a stream written in place (a log, an appended file). 1, or 0
// with last_file_error set when a step failed; the stream is closed either way.
int close_synced(std::FILE* f);

// A fixed name in a folder: the exact name if it exists, else the first entry whose name
// equals it without regard to ASCII case. Returns the full path ("" when none exists).
std::string find_file_nocase(const std::string& folder, const std::string& name);
// Opens a fixed name in a folder found as find_file_nocase finds it, as an input
// (input_open). Returns the stream or null (errno as input_open leaves it); *path_out (when
// given) receives the path found, also when it did not open ("" when none is there).
std::FILE* open_file_nocase(const std::string& folder, const std::string& name,
                            std::string* path_out);
// Same for a full path: looks the last component up in its folder.
std::string find_path_nocase(const std::string& path);

// Test seam: the next n temp_output_commit calls fail as a write error with errno `error`
// would.
void files_inject_commit_failures(int n, int error = EIO);
// Test seam: temp_output_open takes the named temporary file, as where the file system
// refuses unnamed files.
void files_force_named_temporaries(bool on);

// The one door of every file the program reads. The open never waits (O_NONBLOCK: a pipe
// without a writer, a device) and takes nothing but a regular file: anything else (a
// folder, a device, a pipe, a socket, a link to one) is refused with errno kNotRegularFile
// before it is read, so that no read can block or run on without end. Opened for reading
// in binary ("rb"); the stream reads in the ordinary blocking way. Returns the stream, or
// null with errno set (ENOENT, EACCES, ..., kNotRegularFile).
std::FILE* input_open(const std::string& path);
// Whether path is there as an input: 1 when input_open opens it, -1 when something is
// there that input_open refuses for its kind (kNotRegularFile), 0 otherwise (missing,
// unreadable). A look-up takes a -1 as found, so that its open says why it is refused.
int input_probe(const std::string& path);
// The cause a reader adds to its missing-file message for an input refused for its kind:
// ": not a regular file" for kNotRegularFile, "" for any other errno (a missing file says so
// with its message alone).
std::string input_cause_suffix(int error);

// How an output written in place (a log, a wait file) is opened.
struct InPlaceOpen {
  bool append = true;        // appended to ("a"); else emptied once it is known ("w")
  bool create = true;        // made when missing, mode 0666 less the umask
  bool follow_links = true;  // false: a link at the name is refused, never created through
};
// The one door of every output written in place. The open never waits and takes nothing
// but a regular file: a folder is refused with EISDIR, anything else (a device, a pipe, a
// socket; with follow_links false also a link of any kind) with kNotRegularFile, before a
// byte is written or a file emptied. Returns the stream, or null with errno and
// last_file_error set.
std::FILE* open_in_place(const std::string& path, InPlaceOpen how = {});

// Binary input with checked reads: a regular file opened by input_open and its size.
struct BinaryInput {
  std::FILE* file = nullptr;
  int64_t size = 0;
};
// Opens a regular file for binary reading (input_open) and takes its size. Returns 1, or
// 0 with errno as input_open leaves it.
int binary_input_open(BinaryInput& in, const std::string& path);
// Reads exactly bytes bytes; 1 when all of them were read, else 0.
int binary_read(BinaryInput& in, void* data, size_t bytes);
// Moves to an absolute offset within the file (0 to size); 1 or 0.
int binary_seek(BinaryInput& in, int64_t offset);
int64_t binary_tell(BinaryInput& in);
void binary_input_close(BinaryInput& in);
// Reads a whole regular file of at most max_bytes bytes through input_open; 1, or 0 when it
// cannot be opened (errno as input_open leaves it), is larger (EFBIG, nothing allocated)
// or cannot be read in full.
int read_whole_file(const std::string& path, uint64_t max_bytes, std::string& bytes);

// Writes count items of item_size bytes to an output stream and returns the number of
// whole items written, as fwrite does. A short result leaves errno set (ENOSPC, ENOMEM or
// the stream's error). Every binary output of the work files goes through here, so the
// test seam below can shorten or fail it.
size_t write_items(std::FILE* f, const void* data, size_t item_size, size_t count);

// Test seam of write_items. items_per_call >= 0 caps every call at that many items (0 makes
// every call write nothing, with errno ENOSPC). fail_errno != 0 fails every write that
// would take the bytes written since the reset beyond fail_after_bytes: the items that
// still fit are written, then errno is set to fail_errno. after_write, when set, is called
// after every write with the record (a test stops the process there). file_syncs and
// folder_syncs count the syncs of the outputs' files and folders.
struct FileWriteSeamRecord {
  int64_t items_per_call = -1;
  int fail_errno = 0;
  int64_t fail_after_bytes = 0;
  int64_t written_bytes = 0;
  int calls = 0;
  void (*after_write)(const FileWriteSeamRecord&) = nullptr;
  int file_syncs = 0;
  int folder_syncs = 0;
};
extern FileWriteSeamRecord FileWriteSeam;
// FileWriteSeam back to inert; unnamed temporary files allowed again.
void files_reset_write_seam();

// Creates a new file for binary writing, never following a link and never opening one
// that exists (O_CREAT | O_EXCL | O_NOFOLLOW, mode 0600). The stream or null.
std::FILE* create_file_exclusive(const std::string& path);
// Writes bytes to a new file made by create_file_exclusive, every write and the close
// checked; on failure the file is removed. Returns 1 or 0 (errno kept from the failure).
int write_file_exclusive(const std::string& path, const void* data, size_t size);
// Writes bytes to path through a temporary name renamed over it, every write and the close
// checked; the old file stays as it was on failure. Returns 1 or 0.
int write_file_replacing(const std::string& path, const void* data, size_t size);

// The program's private folder for temporary files with fixed names, made with mkdtemp
// under $TMPDIR or /tmp as "quarve-<pid>-XXXXXX" (mode 0700, locked while the process
// holds it) on the first call, after the stale ones are removed
// (remove_stale_private_folders); removed at exit when empty. Ends in "/"; "" when it
// cannot be made.
std::string private_temp_folder();
// Removes from folder the private folders that killed runs left: "quarve-<pid>-XXXXXX"
// folders of the user's own with mode 0700 whose pid names no process and which no process
// holds, holding nothing but regular files and pipes of the user's own. Anything else is
// kept. Returns the number removed.
int remove_stale_private_folders(const std::string& folder);
