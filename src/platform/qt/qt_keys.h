// Qt key events in the window layer's vocabulary: virtual-key codes and the key's character.
#pragma once
#include <QList>
#include <QString>
#include <Qt>
#include <cstdint>

// The virtual key of a Qt key: function, navigation and modifier keys by their Qt key,
// the keypad by its own codes (0x60-0x6F), Ctrl+Break as VK_CANCEL, letters and digits as
// their upper-case character, punctuation as the OEM key that carries the character (taken
// from the event's text where it has one). 0 when the key has no virtual key.
int vk_from_qt_key(int qt_key, Qt::KeyboardModifiers modifiers, const QString& text,
                   uint32_t native_virtual_key);

// The character the key gives (WM_CHAR), from the event's text; 0 when none.
uint32_t character_from_qt_text(int qt_key, const QString& text);
