// The labels of the command-menu window and the tool window under the English interface.
#pragma once
#include "config/message_file.h"

// The message file's panel part on CommandPanel: its caption (cut to 8 characters) and the
// names of the buttons it gives (each cut or blank-padded to 4 characters, the label's
// mnemonic kept); then the twelve English tool-window labels of ToolParameterLabels.
void apply_message_file_labels(const MessageFileTexts& texts);
