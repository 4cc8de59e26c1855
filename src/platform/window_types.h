// The words every part of the window layer speaks: the message, key and flag names with their
// Windows numbers, rectangles, the procedure type and the message record.
#pragma once
#include <cstdint>

// ---------------------------------------------------------------------------------------
// Words and numbers

constexpr uint16_t LOWORD(uintptr_t v) { return uint16_t(v & 0xFFFF); }
constexpr uint16_t HIWORD(uintptr_t v) { return uint16_t((v >> 16) & 0xFFFF); }
constexpr uintptr_t MAKEWPARAM(unsigned low, unsigned high) {
  return uintptr_t((low & 0xFFFFu) | ((high & 0xFFFFu) << 16));
}
constexpr intptr_t MAKELPARAM(int low, int high) {
  return intptr_t(uint32_t((uint32_t(low) & 0xFFFFu) | ((uint32_t(high) & 0xFFFFu) << 16)));
}
// The signed x and y of a mouse message's second parameter.
constexpr int GET_X_LPARAM(intptr_t lp) { return int(int16_t(lp & 0xFFFF)); }
constexpr int GET_Y_LPARAM(intptr_t lp) { return int(int16_t((lp >> 16) & 0xFFFF)); }
// The signed wheel delta in the high word of a wheel message's first parameter.
constexpr int GET_WHEEL_DELTA_WPARAM(uintptr_t wp) { return int(int16_t(HIWORD(wp))); }
constexpr int WHEEL_DELTA = 120;
constexpr int CW_USEDEFAULT = int(0x80000000u);

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

// Messages.
constexpr unsigned WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002,
                   WM_MOVE = 0x0003, WM_SIZE = 0x0005, WM_ACTIVATE = 0x0006,
                   WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008, WM_ENABLE = 0x000A,
                   WM_SETTEXT = 0x000C, WM_GETTEXT = 0x000D, WM_PAINT = 0x000F,
                   WM_CLOSE = 0x0010, WM_QUIT = 0x0012, WM_ERASEBKGND = 0x0014,
                   WM_SHOWWINDOW = 0x0018, WM_SETCURSOR = 0x0020, WM_NOTIFY = 0x004E,
                   WM_WINDOWPOSCHANGING = 0x0046, WM_WINDOWPOSCHANGED = 0x0047,
                   WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_CHAR = 0x0102,
                   WM_SYSKEYDOWN = 0x0104, WM_SYSKEYUP = 0x0105, WM_SYSCHAR = 0x0106,
                   WM_INITDIALOG = 0x0110, WM_COMMAND = 0x0111, WM_SYSCOMMAND = 0x0112,
                   WM_TIMER = 0x0113, WM_INITMENU = 0x0116, WM_INITMENUPOPUP = 0x0117,
                   WM_MENUSELECT = 0x011F, WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201,
                   WM_LBUTTONUP = 0x0202, WM_LBUTTONDBLCLK = 0x0203,
                   WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205,
                   WM_RBUTTONDBLCLK = 0x0206, WM_MBUTTONDOWN = 0x0207,
                   WM_MBUTTONUP = 0x0208, WM_MOUSEWHEEL = 0x020A, WM_DROPFILES = 0x0233,
                   WM_USER = 0x0400, WM_APP = 0x8000;
// The first message id that register_window_message hands out.
constexpr unsigned WM_REGISTERED_FIRST = 0xC000;

// WM_ACTIVATE low word; WM_SIZE first parameter.
constexpr unsigned WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2;
constexpr unsigned SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;
// show_window commands.
constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3,
              SW_SHOWNOACTIVATE = 4, SW_SHOW = 5, SW_MINIMIZE = 6, SW_SHOWMINNOACTIVE = 7,
              SW_SHOWNA = 8, SW_RESTORE = 9, SW_SHOWDEFAULT = 10;
// Key and button flags of mouse messages.
constexpr unsigned MK_LBUTTON = 0x01, MK_RBUTTON = 0x02, MK_SHIFT = 0x04, MK_CONTROL = 0x08,
                   MK_MBUTTON = 0x10;
// Bits of a key message's second parameter: the repeat count in the low word, bit 29 Alt
// held (context code), bit 30 the key was down before (a repeat), bit 31 released.
constexpr intptr_t KF_ALTDOWN_BIT = intptr_t(1) << 29, KF_REPEAT_BIT = intptr_t(1) << 30;
constexpr intptr_t KF_UP_BIT = intptr_t(uint32_t(1u) << 31);
// Notification codes in the high word of WM_COMMAND's first parameter.
constexpr unsigned BN_CLICKED = 0, EN_KILLFOCUS = 0x0200, EN_CHANGE = 0x0300,
                   LBN_SELCHANGE = 1, CBN_SELCHANGE = 1;
// WM_NOTIFY codes (NMHDR.code): a tab control's selection is about to change, has changed;
// an up-down control's arrow was pressed (NMUPDOWN.iDelta +1 for the up arrow, -1 down).
constexpr int TCN_SELCHANGE = -551, TCN_SELCHANGING = -552, UDN_DELTAPOS = -722;
// WM_NOTIFY's second parameter points at one of these for the time of the call.
struct NMHDR {
  void* hwndFrom = nullptr;  // the control
  uintptr_t idFrom = 0;      // its id
  int code = 0;
};
struct NMUPDOWN {
  NMHDR hdr;
  int iPos = 0;
  int iDelta = 0;
};
// peek_message removal.
constexpr unsigned PM_NOREMOVE = 0, PM_REMOVE = 1;

// Virtual-key codes.
constexpr int VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_CANCEL = 0x03, VK_MBUTTON = 0x04,
              VK_BACK = 0x08, VK_TAB = 0x09, VK_CLEAR = 0x0C, VK_RETURN = 0x0D,
              VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13,
              VK_CAPITAL = 0x14, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21,
              VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26,
              VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_SNAPSHOT = 0x2C, VK_INSERT = 0x2D,
              VK_DELETE = 0x2E, VK_HELP = 0x2F, VK_NUMPAD0 = 0x60, VK_NUMPAD9 = 0x69,
              VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SEPARATOR = 0x6C, VK_SUBTRACT = 0x6D,
              VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_F2 = 0x71,
              VK_F3 = 0x72, VK_F4 = 0x73, VK_F5 = 0x74, VK_F6 = 0x75, VK_F7 = 0x76,
              VK_F8 = 0x77, VK_F9 = 0x78, VK_F10 = 0x79, VK_F11 = 0x7A, VK_F12 = 0x7B,
              VK_F24 = 0x87, VK_NUMLOCK = 0x90, VK_SCROLL = 0x91, VK_LSHIFT = 0xA0,
              VK_RSHIFT = 0xA1, VK_LCONTROL = 0xA2, VK_RCONTROL = 0xA3, VK_LMENU = 0xA4,
              VK_RMENU = 0xA5, VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC,
              VK_OEM_MINUS = 0xBD, VK_OEM_PERIOD = 0xBE, VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0,
              VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC, VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE,
              VK_OEM_102 = 0xE2;

// ---------------------------------------------------------------------------------------
// Procedures and messages

// A window procedure (window, message, first parameter, second parameter). Dialog
// procedures have the same shape and return non-zero for a message they handled.
using WindowProc = intptr_t (*)(void*, unsigned, uintptr_t, intptr_t);
using DialogProc = WindowProc;

// One message. `input` marks what the user did (keys, mouse, menu choices, drops): a
// disabled window never receives it, which is how a modal loop keeps its owner quiet.
struct WindowMessage {
  void* window = nullptr;
  unsigned message = WM_NULL;
  uintptr_t wparam = 0;
  intptr_t lparam = 0;
  int64_t time = 0;        // clock_ms when it was queued
  int input = 0;           // 1 user input
  uint32_t character = 0;  // key messages: the character the key gives (0 none)
};
