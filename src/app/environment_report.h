// The environment report: the system's description, its memory figures, the other windows
// of the program, and the version and environment dialog that shows them.
#pragma once
#include <cstdint>
#include <string>

#include "platform/system_info.h"

// The system text: "Linux " + kernel release, then ", " + PRETTY_NAME (else NAME and
// VERSION_ID) when the distribution names itself; at most 64 bytes, cut on a character.
std::string os_text(const SystemInfo& info);
// Physical total and available, page file total and available (memory plus swap) and the
// address space total and available, in KB (bytes >> 10).
void get_memory_status(double* phys_total, double* phys_avail, double* page_total,
                       double* page_avail, double* virt_total, double* virt_avail);
// Counts the windows of ours other than own (hidden ones too). With write_flag they are
// written to "otherwin.txt" (a line "\"<title>\" <class>" each), which is then opened
// unless in batch mode; a file that cannot be written gives the box "Write protect" /
// "書き込み保護されています" captioned with its path, and nothing is opened.
int list_other_windows(void* own, int write_flag);
// The procedure of the version and environment dialog and the registration of its
// template.
intptr_t version_dialog_proc(void* dialog, unsigned message, uintptr_t wparam,
                             intptr_t lparam);
void register_version_dialog_template();
// The timer of the version dialog (refreshes the free memory and the window count).
constexpr uintptr_t kVersionDialogTimer = 1;
