// Accelerators: a table of keys and characters that stand for menu commands.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/window_types.h"

constexpr uint8_t FVIRTKEY = 0x01, FSHIFT = 0x04, FCONTROL = 0x08, FALT = 0x10;
struct Accelerator {
  uint8_t flags = 0;  // FVIRTKEY: key is a VK code (WM_KEYDOWN/WM_SYSKEYDOWN), else a
                      // character (WM_CHAR, or WM_SYSCHAR with FALT)
  uint16_t key = 0;
  uint16_t command = 0;
};
// When msg matches an entry of the table, sends WM_COMMAND (command, 1) to window and
// returns 1; else 0.
int translate_accelerator(void* window, const std::vector<Accelerator>& table,
                          const WindowMessage& msg);
