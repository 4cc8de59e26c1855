// Dropped files: WM_DROPFILES carries a drop handle in its first parameter.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

void drag_accept_files(void* window, int accept);
// The number of paths of a drop, and one of them (as dropped, unchanged).
int drag_query_file_count(uintptr_t drop);
std::string drag_query_file(uintptr_t drop, int index);
// The client point of the drop; 1 when inside the client area.
int drag_query_point(uintptr_t drop, int& x, int& y);
void drag_finish(uintptr_t drop);
// The user dropped files on the window: queues WM_DROPFILES as input (0 when the window
// does not accept files).
int drop_files(void* window, const std::vector<std::string>& paths, int x, int y);
