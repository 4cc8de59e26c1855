#include "platform/qt/qt_keys.h"

#include "platform/window.h"

namespace {

// X keysym of the Break key (Ctrl+Pause).
constexpr uint32_t kKeysymBreak = 0xFF6B;

// Keys that are not characters.
int vk_from_named_key(int key) {
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: case Qt::Key_AltGr: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_Cancel: return VK_CANCEL;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Print: case Qt::Key_SysReq: return VK_SNAPSHOT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_Meta: case Qt::Key_Super_L: return 0x5B;  // left Windows key
    case Qt::Key_Super_R: return 0x5C;
    case Qt::Key_Menu: return 0x5D;  // application key
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    default: return 0;
  }
}

// Keys of the numeric keypad (Qt marks them with the keypad modifier).
int vk_from_keypad(int key) {
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return VK_NUMPAD0 + (key - Qt::Key_0);
  switch (key) {
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_Minus: return VK_SUBTRACT;
    case Qt::Key_Period: case Qt::Key_Comma: return VK_DECIMAL;
    case Qt::Key_Slash: return VK_DIVIDE;
    default: return 0;
  }
}

// A character key: letters and digits are themselves; a mark is the OEM key that carries
// it, shifted marks by the key they share on a US keyboard, and "@" on its own key
// (VK_OEM_3, where a Japanese keyboard has it).
int vk_from_char(char32_t c) {
  if (c >= 'a' && c <= 'z') return int(c - 'a' + 'A');
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return int(c);
  switch (c) {
    case ' ': return VK_SPACE;
    case '!': return '1';
    case '#': return '3';
    case '$': return '4';
    case '%': return '5';
    case '&': return '7';
    case '*': return '8';
    case '(': return '9';
    case ')': return '0';
    case ';': case ':': return VK_OEM_1;
    case '=': case '+': return VK_OEM_PLUS;
    case ',': case '<': return VK_OEM_COMMA;
    case '-': case '_': return VK_OEM_MINUS;
    case '.': case '>': return VK_OEM_PERIOD;
    case '/': case '?': return VK_OEM_2;
    case '`': case '~': case '@': return VK_OEM_3;
    case '[': case '{': return VK_OEM_4;
    case '\\': case '|': case U'\u00A5': return VK_OEM_5;
    case ']': case '}': return VK_OEM_6;
    case '\'': case '"': case '^': return VK_OEM_7;
    default: return 0;
  }
}

// The first character of a text, 0 when empty.
char32_t first_char(const QString& text) {
  if (text.isEmpty()) return 0;
  const auto ucs4 = text.toUcs4();
  return ucs4.isEmpty() ? 0 : char32_t(ucs4.front());
}

}  // namespace

int vk_from_qt_key(int key, Qt::KeyboardModifiers modifiers, const QString& text,
                   uint32_t native_virtual_key) {
  if (native_virtual_key == kKeysymBreak ||
      (key == Qt::Key_Pause && (modifiers & Qt::ControlModifier)))
    return VK_CANCEL;
  if (modifiers & Qt::KeypadModifier)
    if (int vk = vk_from_keypad(key)) return vk;
  if (int vk = vk_from_named_key(key)) return vk;
  // The character of the event where it is a printable one (Ctrl gives control codes),
  // else the Qt key, which for character keys is the character itself.
  char32_t c = first_char(text);
  if (c < 0x20 || c == 0x7F) c = key > 0 && key < 0x110000 ? char32_t(key) : 0;
  return vk_from_char(c);
}

uint32_t character_from_qt_text(int qt_key, const QString& text) {
  if (qt_key == Qt::Key_Delete) return 0;
  return uint32_t(first_char(text));
}
