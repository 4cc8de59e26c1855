/*
 * Moves work models through the codec: loads unpack into one private temporary file, saves stream
 * straight to the target, and both stop early without a codec.
 */
#include "workfile/dmfz_file.h"

#include <cstdio>

#include "engine/work_grid.h"
#include "platform/compress.h"
#include "platform/files.h"
#include "workfile/dmf_file.h"

std::string temp_dmf_path() {
  const std::string folder = private_temp_folder();
  return folder.empty() ? std::string() : folder + "tmp.dmf";
}

int is_compressed_file(const std::string& path) {
  BinaryInput in;
  if (!binary_input_open(in, path)) return 0;
  unsigned char first[8] = {};
  // An empty file skips the read and so counts as not compressed.
  const int read = in.size > 0 && binary_read(in, first, 1);
  binary_input_close(in);
  return read && first[0] == 0x0A ? 1 : 0;
}

int decompress_to_temp_dmf(const std::string& source, std::string& read_path) {
  if (!compression_available()) return -1;
  const std::string tmp = temp_dmf_path();
  if (tmp.empty()) return -2;
  remove_file(tmp);
  const int result = decompress_file(source, tmp, memory_ceiling_beside_work_grid());
  if (result != 1) {
    remove_file(tmp);
    return result;
  }
  // Set on success only, so after a failure the caller's read_path keeps its old value.
  read_path = tmp;
  return 1;
}

int write_compressed_dmf(const std::string& target) {
  if (!compression_available()) return -99;
  return write_dmf_compressed(target);
}
