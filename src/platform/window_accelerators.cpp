// Accelerators: a key or character message that matches an entry sends its WM_COMMAND.
#include "platform/window_accelerators.h"

#include "platform/window_internal.h"

// Matches one message against the table in order and, at the first hit, sends the command
// synchronously and stops, so earlier entries win.
int translate_accelerator(void* window, const std::vector<Accelerator>& table,
                          const WindowMessage& msg) {
  Win* w = as_win(window);
  if (!w || !w->enabled) return 0;
  const unsigned m = msg.message;
  const bool key = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
  const bool chr = m == WM_CHAR || m == WM_SYSCHAR;
  if (!key && !chr) return 0;
  const bool alt = m == WM_SYSKEYDOWN || m == WM_SYSCHAR || (msg.lparam & KF_ALTDOWN_BIT);
  const bool shift = (get_key_state(VK_SHIFT) & 0x8000) != 0;
  const bool ctrl = (get_key_state(VK_CONTROL) & 0x8000) != 0;
  for (const Accelerator& a : table) {
    if (a.flags & FVIRTKEY) {
      if (!key || a.key != (msg.wparam & 0xFFFF)) continue;
      // Modifiers must match exactly: an entry with FCONTROL alone does not fire while Shift is
      // also down.
      if (bool(a.flags & FSHIFT) != shift || bool(a.flags & FCONTROL) != ctrl ||
          bool(a.flags & FALT) != alt)
        continue;
    } else {
      if (!chr || a.key != (msg.wparam & 0xFFFF)) continue;
      // Shift and Ctrl are not compared for character entries; only Alt is, so FALT separates
      // WM_SYSCHAR from plain WM_CHAR.
      if (bool(a.flags & FALT) != alt) continue;
    }
    send_message(w, WM_COMMAND, MAKEWPARAM(a.command, 1), 0);
    return 1;
  }
  return 0;
}
