// The compressed work-model file (".DMFZ"): a whole work-model file in the container of
// platform/compress.h. Loads go through "tmp.dmf" in the program's private temporary
// folder, which is removed after every use; saves compress as they write, straight into
// the temporary name beside the target.
#pragma once
#include <string>

// The private "tmp.dmf" ("" when the private folder cannot be made).
std::string temp_dmf_path();
// 1 when the file's first byte is 0x0A; 0 otherwise and when it cannot be opened.
int is_compressed_file(const std::string& path);
// Removes a stale "tmp.dmf", then decompresses source into a new one. 1 with read_path
// the "tmp.dmf" path; -1 no codec; -2 a broken or unreadable file; -3 a plain size above
// the memory the process can take beside the work grid (nothing is left behind).
int decompress_to_temp_dmf(const std::string& source, std::string& read_path);
// The work model compressed into target as it is written (write_dmf_compressed: through a
// temporary name beside it, the old target staying on failure). The result of write_dmf
// (1, 0, -9), 0 when the compression fails, -99 without the codec.
int write_compressed_dmf(const std::string& target);
