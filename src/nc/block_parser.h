// The block parser: turns one block into interpreter state. A text block (the built-in
// reader) is scanned word by word in the controller's dialect; with a read plug-in the
// block is the move the plug-in delivered in ReadPluginPath.
#pragma once

// Parses one block (in practice NcSourceState.line_buffer; it ends with an LF). Writes
// NcBlockWords, NcModalState, NcMove, CannedCycleState, CutterCompState, the tool offset
// tables and the sub-program stack. Failures are left in NcStatus.error_code.
void parse_nc_block(const char* line);
// Fetches and parses blocks until one moves (start and end differ) or is an arc or NURBS
// block; stops without a block when the line source delivers none.
void parse_until_motion();
// The value of an F word at pos (behind the letter): the feed as written, or the F-code
// table's feed by the "FEEDRATE INDIRECT" mode; into NcModalState.feed and modal_feed.
// pos moves behind the word text.
void read_feed_word(int& pos, const char* line);
