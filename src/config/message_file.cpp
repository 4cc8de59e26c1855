#include "config/message_file.h"

#include <cerrno>

#include "platform/files.h"
#include "platform/window.h"
#include "records/config_settings.h"

namespace {

constexpr size_t kLineBytes = 79;

bool continues_character(int c) { return (c & 0xC0) == 0x80; }

// The bytes of the UTF-8 character a lead byte begins; 1 for any other byte.
size_t character_bytes(unsigned char c) {
  if (c >= 0xF0 && c <= 0xF7) return 4;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xC0 && c <= 0xDF) return 2;
  return 1;
}

// Where a full piece is cut when the byte behind it continues a character: before the
// lead byte of a character that the piece holds only the start of, so that it begins the
// next piece. Bytes that begin no such character (continuation bytes past what a lead byte
// asks for, or after no lead at all) are taken as they are: the piece keeps every byte
// and the next read goes on behind them, so every piece consumes bytes.
size_t cut_before_split_character(const std::string& piece) {
  size_t lead = piece.size();
  while (lead > 0 && piece.size() - lead < 3 &&
         continues_character(static_cast<unsigned char>(piece[lead - 1])))
    --lead;
  if (lead < 2) return piece.size();  // the piece keeps at least one byte
  --lead;
  const size_t held = piece.size() - lead;
  return held < character_bytes(static_cast<unsigned char>(piece[lead])) ? lead : piece.size();
}

}  // namespace

bool read_message_piece(MessageFileReader& reader, std::string& piece) {
  std::FILE* f = reader.file;
  if (!f) return false;
  piece.swap(reader.carry);
  reader.carry.clear();
  bool any = !piece.empty();
  for (int c; piece.size() < kLineBytes && (c = std::fgetc(f)) != EOF;) {
    any = true;
    if (c == '\n') return true;
    if (c == '\r') {
      const int next = std::fgetc(f);
      if (next == '\n') return true;
      if (next != EOF) std::ungetc(next, f);
    }
    piece.push_back(char(c));
  }
  if (!any) return false;
  // At the limit: a line end right behind it belongs to this piece.
  const int next = std::fgetc(f);
  if (next == '\n' || next == EOF) return true;
  if (next == '\r') {
    const int after = std::fgetc(f);
    if (after == '\n') return true;
    if (after != EOF) std::ungetc(after, f);
    reader.carry.push_back('\r');  // a lone CR is a byte of the line
    return true;
  }
  std::ungetc(next, f);
  if (continues_character(next)) {
    const size_t cut = cut_before_split_character(piece);
    reader.carry = piece.substr(cut);
    piece.resize(cut);
  }
  return true;
}

int read_message_line(MessageFileReader& reader, std::string& text) {
  if (!reader.file) return 0;
  std::string line;
  while (read_message_piece(reader, line)) {
    if (line.empty() || line[0] == '#') continue;
    text = line;
    return 1;
  }
  return 0;
}

int read_menu_text_line(MessageFileReader& reader, std::string& text) {
  if (!reader.file) return 0;
  std::string line;
  while (read_message_piece(reader, line)) {
    if (line[0] == '[') {
      text = line.substr(1);
      if (!text.empty() && text.back() == ']') text.pop_back();
      return 1;
    }
    if (line.compare(0, 2, "  ") == 0) {
      text = line.substr(2);
      return 3;
    }
    if (line[0] == ' ') {
      text = line.substr(1);
      return 2;
    }
  }
  return 0;
}

int set_menu_text_by_position(MessageFileReader& reader, void* menu, unsigned position) {
  std::string text;
  if (!read_menu_text_line(reader, text)) return 0;
  return set_menu_item_text(menu, position, MF_BYPOSITION, text);
}

int set_menu_text_by_command(MessageFileReader& reader, void* menu, unsigned id) {
  if (id == 0) return 0;
  std::string text;
  if (!read_menu_text_line(reader, text)) return 0;
  return set_menu_item_text(menu, id, MF_BYCOMMAND, text);
}

int read_message_file(void* main_menu, MessageFileTexts& texts, std::string* path) {
  MessageFileReader reader;
  std::string name = "quarve.mes";
  // One that is there, also one that is no regular file, is the one taken; a folder of the
  // name is passed over.
  if ((input_probe(name) == 0 || dir_exists(name)) && !AppPaths.program_folder.empty()) {
    std::string folder = AppPaths.program_folder;
    if (folder.back() != '/') folder += '/';
    name = folder + "quarve.mes";
  }
  reader.file = input_open(name);
  const int error = reader.file ? 0 : errno;
  if (path) *path = name;
  if (!reader.file) return error == kNotRegularFile ? -1 : 0;

  const int tops = get_menu_item_count(main_menu);
  for (int p = 0; p < tops; ++p) {
    set_menu_text_by_position(reader, main_menu, unsigned(p));
    void* popup = get_sub_menu(main_menu, p);
    const int entries = popup ? get_menu_item_count(popup) : 0;
    for (int i = 0; i < entries; ++i) {
      const unsigned id = get_menu_item_id(popup, i);
      if (id == 0) continue;  // positions are in range: all ones is a popup
      if (id != MENU_POPUP_ID) {
        set_menu_text_by_command(reader, popup, id);
        continue;
      }
      set_menu_text_by_position(reader, popup, unsigned(i));
      void* nested = get_sub_menu(popup, i);
      const int items = nested ? get_menu_item_count(nested) : 0;
      for (int j = 0; j < items; ++j) {
        const unsigned nested_id = get_menu_item_id(nested, j);
        if (nested_id == MENU_POPUP_ID) set_menu_text_by_position(reader, nested, unsigned(j));
        else set_menu_text_by_command(reader, nested, nested_id);
      }
    }
  }

  texts = MessageFileTexts{};
  std::string line;
  if (read_message_line(reader, line)) {
    texts.caption = line;
    texts.count = 1;
    for (std::string& name : texts.names) {
      if (!read_message_line(reader, name)) break;
      ++texts.count;
    }
  }
  std::fclose(reader.file);
  return 1;
}
