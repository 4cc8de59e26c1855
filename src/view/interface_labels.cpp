/*
 * Rewrites the stored panel and tool-window labels with texts from the message file and a fixed
 * English table, counting UTF-8 characters, not bytes.
 */
#include "view/interface_labels.h"

#include "records/view.h"

namespace {

// The first n characters (UTF-8) of text.
std::string first_chars(const std::string& text, size_t n) {
  size_t i = 0, chars = 0;
  while (i < text.size() && chars < n) {
    // Takes the lead byte and then its continuation bytes (10xxxxxx), so no character is split.
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    ++chars;
  }
  return text.substr(0, i);
}

size_t char_count(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

struct EnglishToolLabel {
  int index;
  const char* text;
};
constexpr EnglishToolLabel kEnglishToolLabels[] = {
    {0, "Dia "}, {1, "C-r "}, {2, "E-w "},  {3, "F-h "},  {4, "BotA"},  {5, "SidA"},
    {6, " H  "}, {7, "Len "}, {10, " Lu "}, {11, " Lt "}, {12, " Ds "}, {18, " Du "}};

}  // namespace

void apply_message_file_labels(const MessageFileTexts& texts) {
  CommandPanelRecord& p = CommandPanel;
  if (texts.count >= 1) p.caption = first_chars(texts.caption, 8);
  // The count includes the caption: a count of 5 renames labels 0 to 3.
  for (int i = 0; i + 1 < texts.count && i < int(p.labels.size()); ++i) {
    std::string& label = p.labels[size_t(i)];
    const std::string mnemonic = label.size() >= 4 ? label.substr(label.size() - 4) : label;
    std::string name = first_chars(texts.names[size_t(i)], 4);
    // The cut above leaves at most 4 characters, so this subtraction cannot wrap.
    name.append(4 - char_count(name), ' ');
    label = name + mnemonic;
  }
  for (const EnglishToolLabel& e : kEnglishToolLabels)
    ToolParameterLabels.labels[size_t(e.index)] = e.text;
}
