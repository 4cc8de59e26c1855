// The compressed work-model form: the container of the Windows compression API's buffer
// mode as publicly described, with LZMS chunks made and read by libwim.
//
// Container, little-endian: a 24-byte header
//   0-5   0A 51 E5 C0 18 00
//   6     low byte of the CRC-32 (zlib) of bytes 0-5 continued over bytes 7-23
//   7     algorithm, 5 (LZMS)
//   8-15  uint64 plain size
//   16-23 uint64 plain size of one chunk (the whole size when that is smaller)
// then per chunk a uint32 compressed size and that many bytes of LZMS compressed on their
// own, which give exactly the chunk size (the last chunk: the rest). Nothing follows.
// Only files made by this module are tested; compressed files made elsewhere are not.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct wimlib_compressor;

// The availability probe: -1 before the first probe, then 1 or 0 for the rest of the run.
// A test may set available to 0 to stand for a system without the codec.
struct CompressionApiStateRecord {
  int available = -1;
  int probes = 0;  // how often the codec was probed
};
extern CompressionApiStateRecord CompressionApiState;

constexpr size_t kCompressHeaderSize = 24;
constexpr uint8_t kCompressAlgorithmLzms = 5;
constexpr uint64_t kCompressMaxChunk = uint64_t(1) << 30;
constexpr uint64_t kCompressDefaultChunk = uint64_t(1) << 20;

// 1 when the codec can be used, else 0; the first call probes it, later calls repeat the
// answer.
int compression_available();

// Compresses size bytes into a whole container. chunk_size 0 lets the writer choose; the
// writer moves the chunk size down a few bytes when the last chunk would be 1 to 3 bytes
// long (the codec makes nothing of blocks under 4 bytes). Returns 1, or -2 when the data
// cannot be compressed (1 to 3 bytes in all, a chunk size above 2^30, no memory).
int compress_buffer(const uint8_t* data, size_t size, std::vector<uint8_t>& out,
                    uint64_t chunk_size = 0);
// A container written to a stream while its plain bytes are handed over, so that no copy
// of the whole plain data is held or staged: the plain size is given first (the header
// holds it), each chunk is compressed and written as soon as it is full, the last one at
// the finish. The bytes written are those compress_buffer gives for the same data and
// chunk size. Every write goes through write_items (platform/files.h).
struct CompressStream {
  CompressStream() = default;
  CompressStream(const CompressStream&) = delete;
  CompressStream& operator=(const CompressStream&) = delete;
  ~CompressStream();
  std::FILE* out = nullptr;
  uint64_t total = 0;  // the plain size the header promises
  uint64_t chunk = 0;
  uint64_t given = 0;  // plain bytes handed over so far
  std::vector<uint8_t> plain;   // the chunk being filled
  std::vector<uint8_t> packed;  // room for one compressed chunk
  wimlib_compressor* compressor = nullptr;
};
// Begins a container of exactly total plain bytes on out and writes its header. chunk_size
// as for compress_buffer. 1, or -2: 1 to 3 bytes in all, a chunk size above 2^30, no
// memory or codec, or a write that failed (errno and last_file_error tell why).
int compress_stream_open(CompressStream& s, std::FILE* out, uint64_t total,
                         uint64_t chunk_size = 0);
// Hands over n more plain bytes; every chunk they fill is compressed and written. 1, or -2:
// more bytes than the header promised, a chunk the codec refuses, or a failed write.
int compress_stream_put(CompressStream& s, const void* data, size_t n);
// Compresses and writes what is left. 1, or -2 when fewer bytes than promised were handed
// over or a write failed. The stream is the caller's to commit or abandon.
int compress_stream_finish(CompressStream& s);

// Decompresses a whole container. Refused before the output grows: -3 a plain size above
// plain_limit; -2 a header that is not the one above (bytes 0-5, CRC, algorithm), a chunk
// size outside 1 to 2^30 (0 only with plain size 0), a chunk that does not lie inside the
// data or bytes after the last chunk. The output grows chunk by chunk (the plain size is
// never reserved ahead), so a chunk that does not decompress to its exact size (-2) ends
// it having taken no more than the chunks before it. Returns 1, -2 or -3; out is empty
// after a refusal.
int decompress_buffer(const uint8_t* data, size_t size, uint64_t plain_limit,
                      std::vector<uint8_t>& out);

// The whole source file compressed into target, written through a temporary name renamed
// over it (the old target stays on failure). 1, -1 without the codec, -2 any other failure.
int compress_file(const std::string& source, const std::string& target);
// The whole source file decompressed into target, a new file created exclusively (a file
// or link already there makes it fail); nothing is left on failure. 1, -1 without the
// codec, -3 a plain size above plain_limit, -2 any other failure.
int decompress_file(const std::string& source, const std::string& target,
                    uint64_t plain_limit);
