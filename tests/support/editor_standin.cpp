// A stand-in editor for the editor-link tests. It writes its arguments to "<argv[0]>.rec"
// ("arg <word>" a line), then opens the link named by QUARVE_EDITOR_LINK after
// QUARVE_STANDIN_DELAY_MS milliseconds (-1: never; it then ends after five seconds) and
// appends "link", then every line it reads; after "macro ..." also "text <macro file>"
// (the file beside argv[0], QUARVEJUMP.MAC). It ends at the end of file ("eof") or at
// "close".
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string g_rec;

void note(const std::string& text) {
  const int fd = ::open(g_rec.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (fd < 0) return;
  const std::string line = text + "\n";
  (void)!::write(fd, line.data(), line.size());
  ::close(fd);
}

std::string macro_text(const std::string& self) {
  const size_t slash = self.rfind('/');
  const std::string path =
      (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) + "QUARVEJUMP.MAC";
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return "(none)";
  std::string text;
  char buf[256];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string self = argv[0];
  g_rec = self + ".rec";
  for (int i = 1; i < argc; ++i) note(std::string("arg ") + argv[i]);
  const char* link = std::getenv("QUARVE_EDITOR_LINK");
  const char* delay_text = std::getenv("QUARVE_STANDIN_DELAY_MS");
  const long delay = delay_text ? std::strtol(delay_text, nullptr, 10) : 0;
  if (!link) return 0;
  if (delay < 0) {
    ::sleep(5);
    return 0;
  }
  if (delay > 0) ::usleep(useconds_t(delay) * 1000);
  const int fd = ::open(link, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    note("no-link");
    return 1;
  }
  note("link");
  std::string pending;
  char buf[512];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) {
      note("eof");
      return 0;
    }
    pending.append(buf, size_t(n));
    size_t nl;
    while ((nl = pending.find('\n')) != std::string::npos) {
      const std::string line = pending.substr(0, nl);
      pending.erase(0, nl + 1);
      note(line);
      if (line.rfind("macro", 0) == 0) note("text " + macro_text(self));
      if (line == "close") return 0;
    }
  }
}
