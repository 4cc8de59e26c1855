/*
 * Tells from a file's content whether it is a work model, and puts into words why one cannot be
 * loaded. The first check reads only the leading bytes and asks the STL detection in doubtful
 * cases. The second takes the header apart step by step and returns the text of the first failed
 * check, in English or Japanese. Its order matters: later checks compute with header fields that
 * earlier ones have already found usable.
 */
#include "workfile/work_file_kind.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <limits>

#include "config/value_ranges.h"
#include "platform/files.h"
#include "records/workfile.h"
#include "workfile/dmf_file.h"
#include "workfile/stl_import.h"

namespace {

constexpr char kMagic[] = "QUARVE";
// Leaves out the terminating null, so 6 bytes are compared.
constexpr size_t kMagicSize = sizeof kMagic - 1;
constexpr unsigned char kCompressedFirstByte = 0x0A;

std::string pick(bool english, const std::string& en, const std::string& ja) {
  return english ? en : ja;
}

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

// Bytes of the data section the header promises; false when they cannot be counted.
bool promised_data(const DmfHeader& h, uint64_t& bytes) {
  // Bytes per node: 4 for content code 0, 5 for 1 and 9 for 5. A 100 x 50 grid with code 5 thus
  // promises 45000 bytes.
  const uint64_t per_node = 4 + (h.content_code >= 1 ? 1 : 0) + (h.content_code >= 2 ? 4 : 0);
  // This layout stores the values of one node for the whole grid, so the counts do not enter.
  if (h.layout_code == 1) {
    bytes = per_node;
    return true;
  }
  const uint64_t n = uint64_t(h.nx) * uint64_t(h.ny);
  // Divides instead of multiplying, so the test itself cannot overflow.
  if (n > std::numeric_limits<uint64_t>::max() / per_node) return false;
  bytes = n * per_node;
  return true;
}

}  // namespace

int is_work_model_by_content(const std::string& path) {
  BinaryInput in;
  if (!binary_input_open(in, path)) return 0;
  char head[kMagicSize] = {};
  // A file shorter than the magic is read as far as it goes, and its first byte is still examined;
  // an empty one gives 0.
  const size_t want = size_t(std::min<int64_t>(in.size, int64_t(kMagicSize)));
  const bool read = want > 0 && binary_read(in, head, want);
  binary_input_close(in);
  if (!read) return 0;
  if (want == kMagicSize && std::memcmp(head, kMagic, kMagicSize) == 0) return 1;
  // This byte is also a line feed, which a text file may begin with, so the file counts as a work
  // model only when it is not recognised as STL.
  if (static_cast<unsigned char>(head[0]) == kCompressedFirstByte)
    return detect_stl_kind(path) == 0 ? 1 : 0;
  return 0;
}

std::string work_model_refusal(const std::string& path, bool english) {
  BinaryInput in;
  if (!binary_input_open(in, path))
    return pick(english, "The file cannot be opened.", "ファイルを開けません。");
  const int64_t size = in.size;
  DmfHeader h{};
  // A file shorter than the header is not read at all. The size checks below return before any
  // header field is used, so a failure at the whole test means the read itself failed.
  const bool whole = size >= int64_t(sizeof h) && binary_read(in, &h, sizeof h);
  binary_input_close(in);
  if (size == 0) return pick(english, "The file is empty.", "ファイルが空です。");
  const std::string bytes = std::to_string(size);
  const std::string header = std::to_string(sizeof h);
  if (size < int64_t(sizeof h))
    return pick(english, "It holds " + bytes + " bytes, less than the " + header +
                             "-byte header of a work-model file.",
                "被切削材ファイルのヘッダ(" + header + "バイト)より短い" + bytes +
                    "バイトのファイルです。");
  if (!whole)
    return pick(english, "Its header cannot be read.", "ヘッダを読めません。");
  if (std::memcmp(h.magic, kMagic, kMagicSize) != 0)
    return pick(english, "It does not begin with \"QUARVE\": it is no work-model file.",
                "先頭が\"QUARVE\"ではありません(被切削材ファイルではありません)。");
  // Must precede the size calculation and the division by nx below: a negative count would turn
  // into a huge unsigned one.
  if (h.nx < 2 || h.ny < 2) {
    const std::string grid = std::to_string(h.nx) + " x " + std::to_string(h.ny);
    return pick(english, "Its grid of " + grid + " nodes is smaller than 2 x 2.",
                "格子点数 " + grid + " が 2 x 2 に足りません。");
  }
  if (h.content_code != 0 && h.content_code != 1 && h.content_code != 5) {
    const std::string code = std::to_string(h.content_code);
    return pick(english, "Its content code " + code + " is none of 0, 1 and 5.",
                "内容コード " + code + " が 0、1、5 のいずれでもありません。");
  }
  if (!dmf_pitch_acceptable(h.pitch_repeat))
    return pick(english,
                "Its pitch " + number(h.pitch_repeat) + " is outside the range " +
                    range_text(kPitchRange, true) + ".",
                "ピッチ " + number(h.pitch_repeat) + " が範囲(" + range_text(kPitchRange, false) +
                    ")の外です。");
  if (!dmf_header_finite(h))
    return pick(english, "Its orientation, origin, pitch or height unit is not a finite number.",
                "向き、原点、ピッチまたは高さの単位が有限の数ではありません。");
  uint64_t data = 0;
  // Header and trailer are subtracted from the limit here so that the sum for need cannot wrap.
  if (!promised_data(h, data) ||
      data > std::numeric_limits<uint64_t>::max() - sizeof h - sizeof(DmfTrailer))
    return pick(english, "Its grid is too large to be held.", "格子が大きすぎます。");
  const uint64_t need = sizeof h + data + sizeof(DmfTrailer);
  // Only a shortfall is reported; extra bytes after the trailer pass.
  if (uint64_t(size) < need)
    return pick(english, "It holds " + bytes + " bytes, but its header promises " +
                             std::to_string(need) + ": the file is cut short.",
                bytes + "バイトしかありませんが、ヘッダは" + std::to_string(need) +
                    "バイトを示しています(ファイルが途中で切れています)。");
  BinaryInput values;
  // Stays at this value when the file cannot be opened again, which leads to the last message.
  int64_t found = kDmfValuesUnreadable;
  if (binary_input_open(values, path)) {
    found = dmf_first_unusable_value(values, h, true);
    binary_input_close(values);
  }
  char top[32];
  std::snprintf(top, sizeof top, "%.3f", kLengthRange.hi);
  const std::string above_en = " is not a finite number, or it lies above " + std::string(top) + ".";
  const std::string above_ja = "が有限の数でないか、" + std::string(top) + " を超えています。";
  if (found == kDmfBottomUnusable)
    return pick(english, "Its bottom" + above_en, "底面の高さ" + above_ja);
  // With a single stored height there is no node position to name.
  if (found >= 0 && h.layout_code == 1)
    return pick(english, "Its height" + above_en, "高さ" + above_ja);
  if (found >= 0) {
    // The index runs row by row: with nx 100, index 250 is column 50, row 2, both counted from 0.
    const std::string at = std::to_string(found % h.nx) + ", " + std::to_string(found / h.nx);
    return pick(english, "Its height at node (column, row) (" + at + ")" + above_en,
                "格子点(列, 行) (" + at + ") の高さ" + above_ja);
  }
  // Reached when the values could not be read, and also when no check found a reason.
  return pick(english, "Its header or data cannot be read.", "ヘッダまたはデータを読めません。");
}
