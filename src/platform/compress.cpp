#include "platform/compress.h"

#include <wimlib.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>

#include "platform/files.h"

CompressionApiStateRecord CompressionApiState;

namespace {

constexpr uint8_t kMagic[6] = {0x0A, 0x51, 0xE5, 0xC0, 0x18, 0x00};

struct CompressorDeleter {
  void operator()(wimlib_compressor* c) const { wimlib_free_compressor(c); }
};
struct DecompressorDeleter {
  void operator()(wimlib_decompressor* d) const { wimlib_free_decompressor(d); }
};

uint64_t get_u64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
uint32_t get_u32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void put_u64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}
void put_u32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Low byte of the CRC-32 of bytes 0-5 continued over bytes 7-23.
uint8_t header_check_byte(const uint8_t* header) {
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, header, 6);
  crc = crc32(crc, header + 7, uInt(kCompressHeaderSize - 7));
  return uint8_t(crc & 0xFF);
}

// The chunk size the writer uses: the default (or the one asked for), moved down until the
// last chunk is not 1 to 3 bytes long.
uint64_t writer_chunk_size(uint64_t total, uint64_t asked) {
  uint64_t c = std::min(total, asked ? asked : kCompressDefaultChunk);
  while (c > 4 && total % c != 0 && total % c < 4) --c;
  return c;
}

// The header of a container of total plain bytes in chunks of chunk bytes.
void make_header(uint8_t (&header)[kCompressHeaderSize], uint64_t total, uint64_t chunk) {
  std::memset(header, 0, sizeof header);
  std::memcpy(header, kMagic, sizeof kMagic);
  header[7] = kCompressAlgorithmLzms;
  put_u64(header + 8, total);
  put_u64(header + 16, chunk);
  header[6] = header_check_byte(header);
}

// Room for one compressed chunk: data that does not compress grows a little.
size_t packed_room(uint64_t chunk) { return size_t(chunk + chunk / 4 + 4096); }

// One chunk of n bytes compressed into buffer; its compressed size, or 0 when the codec
// makes nothing of it.
size_t pack_chunk(const uint8_t* data, size_t n, std::vector<uint8_t>& buffer,
                  wimlib_compressor* compressor) {
  const size_t packed = wimlib_compress(data, n, buffer.data(), buffer.size(), compressor);
  return packed > UINT32_MAX ? 0 : packed;
}

// Writes all n bytes through write_items, going on after a short write; false when a
// write wrote nothing (errno tells why).
bool write_all(std::FILE* f, const uint8_t* data, size_t n) {
  while (n > 0) {
    const size_t w = write_items(f, data, 1, n);
    if (w == 0) return false;
    data += w;
    n -= w;
  }
  return true;
}

// A chunk's length word and its compressed bytes.
bool write_chunk(std::FILE* f, const std::vector<uint8_t>& buffer, size_t packed) {
  uint8_t length[4];
  put_u32(length, uint32_t(packed));
  return write_all(f, length, 4) && write_all(f, buffer.data(), packed);
}

}  // namespace

int compression_available() {
  CompressionApiStateRecord& s = CompressionApiState;
  if (s.available < 0) {
    ++s.probes;
    wimlib_compressor* c = nullptr;
    wimlib_decompressor* d = nullptr;
    s.available = wimlib_create_compressor(WIMLIB_COMPRESSION_TYPE_LZMS, 4096, 0, &c) == 0 &&
                          wimlib_create_decompressor(WIMLIB_COMPRESSION_TYPE_LZMS, 4096, &d) == 0
                      ? 1
                      : 0;
    wimlib_free_compressor(c);
    wimlib_free_decompressor(d);
  }
  return s.available;
}

int compress_buffer(const uint8_t* data, size_t size, std::vector<uint8_t>& out,
                    uint64_t chunk_size) {
  out.clear();
  const uint64_t total = size;
  if ((total > 0 && total < 4) || chunk_size > kCompressMaxChunk) return -2;
  const uint64_t chunk = total ? writer_chunk_size(total, chunk_size) : 0;
  uint8_t header[kCompressHeaderSize];
  make_header(header, total, chunk);
  try {
    out.assign(header, header + kCompressHeaderSize);
    if (total == 0) return 1;
    wimlib_compressor* raw = nullptr;
    if (wimlib_create_compressor(WIMLIB_COMPRESSION_TYPE_LZMS, size_t(chunk), 0, &raw) != 0) {
      out.clear();
      return -2;
    }
    std::unique_ptr<wimlib_compressor, CompressorDeleter> compressor(raw);
    std::vector<uint8_t> buffer(packed_room(chunk));
    for (uint64_t at = 0; at < total; at += chunk) {
      const size_t n = size_t(std::min(chunk, total - at));
      const size_t packed = pack_chunk(data + at, n, buffer, compressor.get());
      if (packed == 0) {
        out.clear();
        return -2;
      }
      uint8_t length[4];
      put_u32(length, uint32_t(packed));
      out.insert(out.end(), length, length + 4);
      out.insert(out.end(), buffer.data(), buffer.data() + packed);
    }
  } catch (const std::exception&) {
    out.clear();
    return -2;
  }
  return 1;
}

CompressStream::~CompressStream() { wimlib_free_compressor(compressor); }

int compress_stream_open(CompressStream& s, std::FILE* out, uint64_t total,
                         uint64_t chunk_size) {
  if (!out || (total > 0 && total < 4) || chunk_size > kCompressMaxChunk) return -2;
  s.out = out;
  s.total = total;
  s.chunk = total ? writer_chunk_size(total, chunk_size) : 0;
  s.given = 0;
  wimlib_free_compressor(s.compressor);  // a stream opened again starts afresh
  s.compressor = nullptr;
  try {
    if (total > 0) {
      if (wimlib_create_compressor(WIMLIB_COMPRESSION_TYPE_LZMS, size_t(s.chunk), 0,
                                   &s.compressor) != 0) {
        s.compressor = nullptr;
        errno = ENOMEM;
        return -2;
      }
      s.plain.clear();
      s.plain.reserve(size_t(s.chunk));
      s.packed.resize(packed_room(s.chunk));
    }
  } catch (const std::exception&) {
    errno = ENOMEM;
    return -2;
  }
  uint8_t header[kCompressHeaderSize];
  make_header(header, total, s.chunk);
  return write_all(out, header, sizeof header) ? 1 : -2;
}

namespace {

// The filled chunk compressed and written; the buffer emptied for the next one.
int flush_stream_chunk(CompressStream& s) {
  if (s.plain.empty()) return 1;
  const size_t packed = pack_chunk(s.plain.data(), s.plain.size(), s.packed, s.compressor);
  if (packed == 0) {
    errno = 0;  // the codec's failure has no cause of a file
    return -2;
  }
  if (!write_chunk(s.out, s.packed, packed)) return -2;
  s.plain.clear();
  return 1;
}

}  // namespace

int compress_stream_put(CompressStream& s, const void* data, size_t n) {
  if (!s.out || n > s.total - s.given) return -2;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  while (n > 0) {
    const size_t room = size_t(s.chunk) - s.plain.size();
    const size_t take = std::min(room, n);
    s.plain.insert(s.plain.end(), p, p + take);  // within the reserved chunk
    s.given += take;
    p += take;
    n -= take;
    if (s.plain.size() == size_t(s.chunk) && flush_stream_chunk(s) != 1) return -2;
  }
  return 1;
}

int compress_stream_finish(CompressStream& s) {
  if (!s.out || s.given != s.total) return -2;
  return flush_stream_chunk(s);
}

int decompress_buffer(const uint8_t* data, size_t size, uint64_t plain_limit,
                      std::vector<uint8_t>& out) {
  out.clear();
  if (size < kCompressHeaderSize || std::memcmp(data, kMagic, sizeof kMagic) != 0 ||
      data[7] != kCompressAlgorithmLzms || data[6] != header_check_byte(data))
    return -2;
  const uint64_t total = get_u64(data + 8), chunk = get_u64(data + 16);
  if (total > plain_limit) return -3;
  if (total == 0) return size == kCompressHeaderSize ? 1 : -2;
  if (chunk == 0 || chunk > kCompressMaxChunk) return -2;
  // Every chunk inside the data, and nothing after the last one, before anything grows.
  const uint64_t chunks = total / chunk + (total % chunk ? 1 : 0);
  uint64_t at = kCompressHeaderSize;
  for (uint64_t k = 0; k < chunks; ++k) {
    if (size - at < 4) return -2;
    const uint64_t packed = get_u32(data + at);
    at += 4;
    if (packed == 0 || packed > size - at) return -2;
    at += packed;
  }
  if (at != size) return -2;
  try {
    wimlib_decompressor* raw = nullptr;
    if (wimlib_create_decompressor(WIMLIB_COMPRESSION_TYPE_LZMS, size_t(chunk), &raw) != 0)
      return -2;
    std::unique_ptr<wimlib_decompressor, DecompressorDeleter> decompressor(raw);
    // The plain size is only a claim: each chunk is decompressed into a buffer left
    // uninitialised (its pages are touched only as the codec writes them) and appended
    // to the output, which grows by doubling up to the claim.
    std::unique_ptr<uint8_t[]> piece =
        std::make_unique_for_overwrite<uint8_t[]>(size_t(std::min(chunk, total)));
    at = kCompressHeaderSize;
    for (uint64_t done = 0; done < total; done += chunk) {
      const uint64_t packed = get_u32(data + at);
      at += 4;
      const size_t n = size_t(std::min(chunk, total - done));
      if (wimlib_decompress(data + at, size_t(packed), piece.get(), n, decompressor.get()) !=
          0) {
        std::vector<uint8_t>().swap(out);
        return -2;
      }
      if (out.capacity() - out.size() < n)
        out.reserve(size_t(std::min<uint64_t>(
            total, std::max<uint64_t>(2 * uint64_t(out.capacity()), done + n))));
      out.insert(out.end(), piece.get(), piece.get() + n);
      at += packed;
    }
  } catch (const std::exception&) {
    std::vector<uint8_t>().swap(out);
    return -2;
  }
  return 1;
}

int compress_file(const std::string& source, const std::string& target) {
  if (!compression_available()) return -1;
  std::string plain;
  if (!read_whole_file(source, UINT64_MAX, plain)) return -2;
  std::vector<uint8_t> packed;
  if (compress_buffer(reinterpret_cast<const uint8_t*>(plain.data()), plain.size(), packed) !=
      1)
    return -2;
  return write_file_replacing(target, packed.data(), packed.size()) ? 1 : -2;
}

int decompress_file(const std::string& source, const std::string& target,
                    uint64_t plain_limit) {
  if (!compression_available()) return -1;
  // A container is never much larger than what it holds.
  const uint64_t limit =
      plain_limit > UINT64_MAX / 2 ? UINT64_MAX : plain_limit + plain_limit / 4 + 65536;
  std::string packed;
  if (!read_whole_file(source, limit, packed)) return -2;
  std::vector<uint8_t> plain;
  const int result = decompress_buffer(reinterpret_cast<const uint8_t*>(packed.data()),
                                       packed.size(), plain_limit, plain);
  if (result != 1) return result;
  packed = std::string();
  return write_file_exclusive(target, plain.data(), plain.size()) ? 1 : -2;
}
