/*
 * Splits, joins and resolves paths as plain strings; the system is asked only for the current
 * folder and the running program's path. Folder strings keep their trailing slash, so
 * folder_of_path and file_name_of_path joined end to end give back the input, and absolute_path
 * can append a relative path straight to current_folder.
 */
#include "platform/paths.h"

#include <unistd.h>

#include <vector>

bool path_is_absolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string join_path(const std::string& folder, const std::string& name) {
  if (path_is_absolute(name) || folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string folder_of_path(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string file_name_of_path(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string path_extension(const std::string& path) {
  std::string name = file_name_of_path(path);
  // The last dot counts: "a.tar.gz" gives "gz" and ".profile" gives "profile".
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string current_folder() {
  std::vector<char> buf(4096);
  for (;;) {
    if (::getcwd(buf.data(), buf.size())) break;
    // Any getcwd error is retried with a doubled buffer, not just a short one; the root is the
    // fallback once a buffer above 1 MiB has failed.
    if (buf.size() > (1u << 20)) return "/";
    buf.resize(buf.size() * 2);
  }
  std::string s = buf.data();
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

std::string absolute_path(const std::string& path) {
  std::string full = path_is_absolute(path) ? path : current_folder() + path;
  bool trailing = !full.empty() && full.back() == '/';
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos <= full.size()) {
    size_t slash = full.find('/', pos);
    if (slash == std::string::npos) slash = full.size();
    std::string part = full.substr(pos, slash - pos);
    if (part == "..") {
      // At the root ".." has nothing to remove and is dropped, so "/../a" becomes "/a".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    pos = slash + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  if (out.empty()) return "/";
  if (trailing) out += '/';
  return out;
}

std::string program_path() {
  std::vector<char> buf(4096);
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return "";
    // readlink neither terminates the text nor reports a cut, so a completely filled buffer is
    // retried at twice the size.
    if (size_t(n) < buf.size()) return std::string(buf.data(), size_t(n));
    buf.resize(buf.size() * 2);
  }
}

std::string program_folder() { return folder_of_path(program_path()); }
