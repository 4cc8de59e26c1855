// Message boxes: a text, a caption, buttons and an icon, answered by the button chosen.
#pragma once
#include <string>

// Message box types and answers (Windows numbering).
constexpr unsigned MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2,
                   MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5;
constexpr unsigned MB_ICONHAND = 0x10, MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20,
                   MB_ICONEXCLAMATION = 0x30, MB_ICONWARNING = 0x30,
                   MB_ICONASTERISK = 0x40, MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_DEFBUTTON1 = 0x000, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200;
constexpr unsigned MB_APPLMODAL = 0x0, MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000,
                   MB_SETFOREGROUND = 0x10000, MB_TOPMOST = 0x40000;
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6,
              IDNO = 7;

// Shows a message box owned by the active window and returns the button chosen. Its loop
// is run_modal_loop: timers and posted messages go on, the owner takes no input.
int message_box(const std::string& text, const std::string& caption, unsigned type);
int message_box_owned(void* owner, const std::string& text, const std::string& caption,
                      unsigned type);
// The answer a box of this type gives when nobody chooses (its default button).
int message_box_default_answer(unsigned type);
