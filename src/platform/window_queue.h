// The message queue of the thread: posting and sending, taking messages in their order,
// dispatch to a window's procedure, and our modal loop.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/window_types.h"

// Queues a message for the window (null: a message for the thread). 1 when queued.
int post_message(void* window, unsigned message, uintptr_t wparam, intptr_t lparam);
// Calls the window's procedure at once and returns its result (0 for no window).
intptr_t send_message(void* window, unsigned message, uintptr_t wparam, intptr_t lparam);
// WM_QUIT with this code comes once the posted and input messages are taken.
void post_quit_message(int exit_code);
// Takes the next message for any window (window null) or for the window and its children:
// posted and input messages in the order they came, then WM_QUIT, then WM_PAINT of an
// invalid window, then WM_TIMER of a due timer (one however late); before the last three the
// toolkit's waiting input is read into the queue (at most every 10 ms), so that a paint or a
// timer always due never keeps it out. Waits while there is none. Returns 0 for WM_QUIT (its
// code in out.wparam), else 1.
int get_message(WindowMessage& out, void* window = nullptr);
// The same order without waiting; 1 when a message was there. PM_NOREMOVE leaves a posted
// message queued (a synthesised WM_PAINT or WM_TIMER is the same either way).
int peek_message(WindowMessage& out, void* window, unsigned remove);
// Key messages with a character queue WM_CHAR (WM_SYSCHAR for WM_SYSKEYDOWN) right after.
int translate_message(const WindowMessage& msg);
// Calls the procedure of the message's window; input for a disabled window is dropped.
intptr_t dispatch_message(const WindowMessage& msg);
// Default handling: WM_WINDOWPOSCHANGED sends WM_MOVE (client origin), then WM_SIZE
// (SIZE_MINIMIZED/RESTORED, client size); WM_CLOSE destroys the window; WM_PAINT validates;
// anything else gives 0.
intptr_t def_window_proc(void* window, unsigned message, uintptr_t wparam, intptr_t lparam);
// The time of the last message taken.
int64_t get_message_time();
// The character of the key message being dispatched when it is the key-down of vk (the
// backend's character for the key, e.g. "@" whatever the layout), else 0 (a sent key
// message has none).
uint32_t key_message_character(uintptr_t vk);

// Runs a loop of ours until done() is true: every message is dispatched, except that the
// disabled owner (and every other disabled window) receives no user input. owner is
// disabled for the time of the loop and enabled again after it (when it was enabled).
void run_modal_loop(void* owner, const std::function<bool()>& done);
