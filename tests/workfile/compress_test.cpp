// The compressed container: what compress_buffer writes is read by the container reader of
// work_file_fixture.h (libwim directly), random data of k chunks plus 1 to 3 bytes round-
// trips, broken containers are refused before the output grows, and a plain size above
// the limit is refused as too large.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>

#include "workfile/work_file_fixture.h"

namespace {

std::string random_bytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = char(rng() & 0xFF);
  return s;
}

const uint8_t* u8(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

std::string packed_of(const std::string& plain, uint64_t chunk) {
  std::vector<uint8_t> out;
  EXPECT_EQ(compress_buffer(u8(plain), plain.size(), out, chunk), 1);
  return std::string(out.begin(), out.end());
}

TEST(Compress, RandomAndRepetitiveDataRoundTrip) {
  const uint64_t chunk = 4096;
  for (int k : {0, 1, 3})
    for (size_t extra : {0, 1, 2, 3, 4, 1000})
      for (bool random : {true, false}) {
        const size_t n = size_t(k) * chunk + extra;
        if (n < 4) continue;
        SCOPED_TRACE(std::to_string(n) + (random ? " random" : " repetitive"));
        const std::string plain =
            random ? random_bytes(n, unsigned(n)) : std::string(n, 'q') + "";
        const std::string packed = packed_of(plain, chunk);
        std::string independent;
        ASSERT_TRUE(read_container_independently(packed, independent));
        EXPECT_EQ(independent, plain);
        std::vector<uint8_t> back;
        ASSERT_EQ(decompress_buffer(u8(packed), packed.size(), UINT64_MAX, back), 1);
        EXPECT_EQ(std::string(back.begin(), back.end()), plain);
        // The header as written: total and the chunk size used (moved off a 1 to 3 byte
        // last chunk).
        EXPECT_EQ(field<uint64_t>(packed, 8), n);
        const uint64_t used = field<uint64_t>(packed, 16);
        EXPECT_LE(used, chunk);
        EXPECT_TRUE(n % used == 0 || n % used >= 4) << used;
      }
}

// The stream form: the plain bytes handed over in pieces of any size give on the file the
// bytes compress_buffer gives for them whole (chunks filled across pieces, a last chunk
// moved off 1 to 3 bytes, an exact multiple, one byte, nothing); more bytes than promised
// and fewer at the finish are refused, and a write that fails says why.
TEST(Compress, TheStreamWritesWhatTheBufferFormGives) {
  TempDir dir;
  const uint64_t chunk = 4096;
  for (size_t n : {size_t(0), size_t(4), size_t(4095), size_t(4096), size_t(4097),
                   size_t(3 * 4096 + 2), size_t(20000)})
    for (size_t piece : {size_t(1), size_t(7), size_t(4096), size_t(100000)}) {
      SCOPED_TRACE(std::to_string(n) + " in pieces of " + std::to_string(piece));
      const std::string plain = random_bytes(n / 2, unsigned(n)) + std::string(n - n / 2, 'q');
      std::FILE* f = std::fopen(dir.file("s").c_str(), "wb");
      ASSERT_NE(f, nullptr);
      {
        CompressStream s;
        ASSERT_EQ(compress_stream_open(s, f, n, chunk), 1);
        for (size_t at = 0; at < n; at += piece)
          ASSERT_EQ(compress_stream_put(s, plain.data() + at, std::min(piece, n - at)), 1);
        EXPECT_EQ(compress_stream_put(s, "x", 1), -2);  // beyond the promised size
        EXPECT_EQ(compress_stream_finish(s), 1);
      }
      ASSERT_EQ(std::fclose(f), 0);
      EXPECT_EQ(dir.read("s"), packed_of(plain, chunk));
    }
  // Fewer bytes than promised: no complete container.
  std::FILE* f = std::fopen(dir.file("short").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  {
    CompressStream s;
    ASSERT_EQ(compress_stream_open(s, f, 10000, chunk), 1);
    ASSERT_EQ(compress_stream_put(s, random_bytes(9999, 1).data(), 9999), 1);
    EXPECT_EQ(compress_stream_finish(s), -2);
    CompressStream tiny;
    EXPECT_EQ(compress_stream_open(tiny, f, 3), -2);
  }
  // A full disk on a chunk's write: refused with the cause.
  files_reset_write_seam();
  FileWriteSeam.fail_errno = ENOSPC;
  FileWriteSeam.fail_after_bytes = 100;
  {
    CompressStream s;
    ASSERT_EQ(compress_stream_open(s, f, 10000, chunk), 1);
    const std::string plain = random_bytes(10000, 2);
    EXPECT_EQ(compress_stream_put(s, plain.data(), plain.size()), -2);
    EXPECT_EQ(last_file_error(), ENOSPC);
  }
  files_reset_write_seam();
  std::fclose(f);
}

TEST(Compress, TinyAndEmptyInputs) {
  std::vector<uint8_t> out;
  EXPECT_EQ(compress_buffer(u8("abc"), 3, out), -2);
  ASSERT_EQ(compress_buffer(nullptr, 0, out), 1);
  EXPECT_EQ(out.size(), 24u);
  std::vector<uint8_t> back;
  EXPECT_EQ(decompress_buffer(out.data(), out.size(), 0, back), 1);
  EXPECT_TRUE(back.empty());
}

TEST(Compress, AvailabilityIsProbedOnce) {
  CompressionApiState = {};
  EXPECT_EQ(compression_available(), 1);
  EXPECT_EQ(compression_available(), 1);
  EXPECT_EQ(CompressionApiState.probes, 1);
  CompressionApiState.available = 0;
  TempDir dir;
  dir.write("a", "plain bytes");
  EXPECT_EQ(compress_file(dir.file("a"), dir.file("b")), -1);
  EXPECT_EQ(decompress_file(dir.file("a"), dir.file("b"), 1000), -1);
  EXPECT_FALSE(file_exists(dir.file("b")));
  CompressionApiState = {};
}

TEST(Compress, BrokenContainersAreRefused) {
  const std::string plain = random_bytes(5000, 3) + std::string(3000, 'z');
  const std::string good = packed_of(plain, 4096);
  for (const auto& [name, bytes] : broken_containers(good)) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> out;
    EXPECT_EQ(decompress_buffer(u8(bytes), bytes.size(), uint64_t(1) << 30, out), -2);
    EXPECT_TRUE(out.empty());
  }
  for (size_t n = 0; n < good.size(); ++n) {
    std::vector<uint8_t> out;
    ASSERT_EQ(decompress_buffer(u8(good), n, uint64_t(1) << 30, out), -2) << n;
  }
}

TEST(Compress, FileFormsWriteSafely) {
  TempDir dir;
  const std::string plain = random_bytes(10000, 9);
  dir.write("plain", plain);
  dir.write("target", "old");
  ASSERT_EQ(compress_file(dir.file("plain"), dir.file("target")), 1);
  std::string back;
  ASSERT_TRUE(read_container_independently(dir.read("target"), back));
  EXPECT_EQ(back, plain);
  // The decompressed form is a new file: one already there (or a link) is not opened.
  dir.write("exists", "keep");
  EXPECT_EQ(decompress_file(dir.file("target"), dir.file("exists"), 1 << 20), -2);
  EXPECT_EQ(dir.read("exists"), "keep");
  ASSERT_EQ(::symlink(dir.file("exists").c_str(), dir.file("link").c_str()), 0);
  EXPECT_EQ(decompress_file(dir.file("target"), dir.file("link"), 1 << 20), -2);
  EXPECT_EQ(dir.read("exists"), "keep");
  ASSERT_EQ(decompress_file(dir.file("target"), dir.file("new"), 1 << 20), 1);
  EXPECT_EQ(dir.read("new"), plain);
  // A plain size above the limit is refused as too large and leaves nothing.
  EXPECT_EQ(decompress_file(dir.file("target"), dir.file("big"), 9999), -3);
  EXPECT_FALSE(file_exists(dir.file("big")));
}

// The plain size is a claim: above the limit it is refused as too large before anything
// is read; below it the chunks decide, and one that does not decompress ends the output.
TEST(Compress, PlainSizeIsOnlyAClaim) {
  const uint64_t G = uint64_t(1) << 30;
  const std::string packed = packed_of(random_bytes(10000, 4), 4096);
  std::string larger = packed;
  put_field<uint64_t>(larger, 8, uint64_t(1) << 40);
  reseal(larger);
  struct Case {
    const char* name;
    std::string bytes;
    uint64_t limit;
    int result;
  } cases[] = {
      {"a container above the limit", larger, uint64_t(1) << 39, -3},
      {"the limit is the plain size", packed, 10000, 1},
      {"one byte below it", packed, 9999, -3},
      {"44 bytes claiming 4 GiB", claiming_container(4 * G, G), 8 * G, -2},
      {"44 bytes claiming 4 GiB above the limit", claiming_container(4 * G, G), 4 * G - 1, -3},
      {"4 GiB in 1 MiB chunks of one byte", claiming_container(4 * G, G >> 10), 8 * G, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> out;
    EXPECT_EQ(decompress_buffer(u8(c.bytes), c.bytes.size(), c.limit, out), c.result);
    EXPECT_EQ(out.size(), c.result == 1 ? 10000u : 0u);
  }
  EXPECT_EQ(claiming_container(4 * G, G).size(), 44u);
}

}  // namespace
