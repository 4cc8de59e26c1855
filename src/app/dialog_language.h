// The texts every dialog shares (its Cancel button), in the interface's language.
#pragma once

// Under the English interface a Cancel button of a template that carries the Japanese
// text shows "Cancel"; a procedure that sets its own text later keeps the last word.
void set_shared_dialog_texts(void* dialog);
// Makes set_shared_dialog_texts run for every dialog before its procedure opens it.
void install_dialog_language_hook();
