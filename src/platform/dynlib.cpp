/*
 * Finds a shared library by base name in a short list of folders and loads it by its full path.
 * Opening goes through the finder, which asks for the folder list on each call, so a changed
 * override counts from the next lookup. The handle it returns then serves symbol lookup and
 * closing.
 */
#include "platform/dynlib.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include "platform/paths.h"

namespace {

std::vector<std::string>& folder_override() {
  static std::vector<std::string> folders;
  return folders;
}

bool regular_file(const std::string& path) {
  // stat follows links, so a link to a regular file counts too.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool equal_ignoring_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The first regular file of the folder whose name equals name without regard to case, in
// name order so that the choice does not depend on the directory's order.
std::string find_ignoring_case(const std::string& folder, const std::string& name) {
  std::string best;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return best;
  while (const dirent* e = ::readdir(dir)) {
    const std::string entry = e->d_name;
    if (!equal_ignoring_case(entry, name)) continue;
    if (!regular_file(folder + entry)) continue;
    if (best.empty() || entry < best) best = entry;
  }
  ::closedir(dir);
  return best.empty() ? best : folder + best;
}

std::string with_slash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

// An empty list brings back the default folders, since dynlib_folders takes an empty override as
// none.
void dynlib_set_folders(const std::vector<std::string>& folders) {
  folder_override().clear();
  for (const std::string& f : folders) folder_override().push_back(with_slash(f));
}

std::vector<std::string> dynlib_folders() {
  if (!folder_override().empty()) return folder_override();
  const std::string program = program_folder();
  if (program.empty()) return {};
  return {program, program + "plugins/"};
}

std::string dynlib_find(const std::string& base_name) {
  // A slash would let the name reach outside the listed folders.
  if (base_name.empty() || base_name.find('/') != std::string::npos) return "";
  const std::string name = base_name + ".so";
  const std::vector<std::string> folders = dynlib_folders();
  for (const std::string& f : folders) {
    if (!path_is_absolute(f)) continue;
    if (regular_file(f + name)) return f + name;
  }
  // Runs only after the exact name failed in every folder: for "Foo", Foo.so in the second folder
  // beats foo.so in the first.
  for (const std::string& f : folders) {
    if (!path_is_absolute(f)) continue;
    std::string found = find_ignoring_case(f, name);
    if (!found.empty()) return found;
  }
  return "";
}

void* dynlib_open(const std::string& base_name, std::string& path, std::string& error) {
  error.clear();
  path = dynlib_find(base_name);
  // Null with an empty error means not found; null with error text means found but not loadable,
  // with path still set.
  if (path.empty()) return nullptr;
  ::dlerror();
  // RTLD_NOW makes an unresolved function fail here rather than at its first call; RTLD_LOCAL
  // keeps the library's symbols from resolving those of libraries loaded later.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* text = ::dlerror();
    error = text ? text : "cannot be loaded";
  }
  return handle;
}

void* dynlib_symbol(void* handle, const std::string& name) {
  if (!handle) return nullptr;
  return ::dlsym(handle, name.c_str());
}

void dynlib_close(void* handle) {
  if (handle) ::dlclose(handle);
}
