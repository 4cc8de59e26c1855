// Run-end and alarm messages.
#include "run/run_messages.h"

#include <cstdio>
#include <string>

#include "platform/window.h"
#include "records/app.h"
#include "records/config_defs.h"
#include "records/config_settings.h"
#include "records/engine_cut.h"
#include "records/nc.h"
#include "records/nc_codes.h"
#include "records/run.h"
#include "records/run_codes.h"
#include "run/outbound.h"

namespace {

// With this g00_mode, a G00 hit outside a pure Z sub-step is reported as a possible interference
// instead of a broken tool.
constexpr int kG00ModeUnknown = 9;

// Initialisers give English first. Both pointers are set or both are null, since
// show_run_end_message tests only the English one.
struct MessagePair {
  const char* english;
  const char* japanese;
};

// "(line) - " on the log's record, for the message after it.
void write_log_prefix() {
  // The longest 32-bit line number gives "(-2147483648) - ", 16 characters and the terminator, so
  // the buffer always suffices.
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "(%d) - ", NcSourceState.file_line);
  write_log_text(prefix);
}

// The entry of kNcAlarmTexts of a run-end code 100 + alarm; the code is one of them.
const NcAlarmText& alarm_text(int code) {
  // The table holds bare alarm codes, so each is converted with end_reason_of_alarm before the
  // comparison; the table's order does not matter.
  for (const NcAlarmText& t : kNcAlarmTexts)
    if (end_reason_of_alarm(t.code) == code) return t;
  // Reached only when the precondition is broken; it keeps the returned reference valid.
  return kNcAlarmTexts[0];
}

// The message format of a run-end code 100 + alarm in the language shown.
const char* format_of(int code, bool english) {
  const NcAlarmText& t = alarm_text(code);
  return english ? t.english : t.japanese;
}

// The fixed pair of a code, or {nullptr, nullptr} when the code has none of its own.
MessagePair fixed_pair(int code) {
  // Only messages that need no run-time value inserted belong here. Codes that need a position,
  // line, character or path take the default, and show_run_end_message builds their text.
  switch (code) {
    case END_G00:
      if (ControllerDef.g00_mode != kG00ModeUnknown || SubStepState.pure_z)
        return {"The tool was dameged. (G00 interference)", "工具が破損しました(G00干渉)"};
      return {"G00 interference or it's possible", "G00干渉、もしくはその可能性があります"};
    case END_ARBOR: return {"Arbor interfered.", "工具保持具が干渉しました"};
    case END_EDGE_LENGTH: return {"Cut in an invalid part of tool length.", "有効刃長を越えて切削しました"};
    case END_TIP_WIDTH: return {"Cut in an invalid part of bottom.", "内径の無効部分で切削しました"};
    case END_TOOL_SIDE: return {"Tool side (*tapa*) interfered.", "工具側テーパ部が干渉しました"};
    case END_RAPID_FEED:
      return {"RAPID Interference(Too fast Feedrate).", "早送り干渉(送り速度が速すぎます)"};
    case END_LIMIT:
      // limit_direction refines the one code END_LIMIT; a value other than 1 to 3 gets the
      // general-cut text.
      switch (InterferencePoint.limit_direction) {
        case 1:
          return {"Too heavy Cutting. Tool was dameged.(Vertical-Cut)",
                  "工具が過負荷で破損しました(垂直加工部)"};
        case 2:
          return {"Too heavy Cutting. Tool was dameged.(Up-Cut)",
                  "工具が過負荷で破損しました(アップカット部)"};
        case 3:
          return {"Too heavy Cutting. Tool was dameged.(Down-Cut)",
                  "工具が過負荷で破損しました(ダウンカット部)"};
        default:
          return {"Too heavy Cutting. Tool was dameged.(General-Cut)",
                  "工具が過負荷で破損しました(全面加工部)"};
      }
    case END_ATTACHMENT: return {"Attachment interfered", "アタッチメントが干渉しました"};
    case END_SPINDLE_STOP: return {"Spindle Stop", "主軸回転停止中に干渉しました"};
    case END_SPINDLE_SPEED:
      // alarm_end_reason gives the same code for a speed below the minimum and above the maximum,
      // so the side is worked out again from the current speed. This relies on the speed and
      // limits being unchanged since then.
      if (DefineSettings.spindle_speed_min > NcModalState.spindle_speed)
        return {"Low Spindle Speed", "主軸回転数が指定範囲より少ないです"};
      return {"Over Spindle Speed", "主軸回転数が指定範囲を超えています"};
    case end_reason_of_alarm(kAlarmArcRadii):
    case end_reason_of_alarm(kAlarmZeroFeed):
    case end_reason_of_alarm(kAlarmRepeatCount):
    case end_reason_of_alarm(kAlarmEndlessLine):
    case end_reason_of_alarm(kAlarmNumberRange):
    case end_reason_of_alarm(kAlarmNegativeFeed):
    case end_reason_of_alarm(kAlarmToolNumberRange):
    // These texts are passed on as they stand, never through snprintf, so they must hold no format
    // specifiers.
    case end_reason_of_alarm(kAlarmNcFileMissing): {
      const NcAlarmText& t = alarm_text(code);
      return {t.english, t.japanese};
    }
    default: return {nullptr, nullptr};
  }
}

// Code 103 (no start code): the box and the log differ in their words.
void show_start_code_missing(int log, const char* text) {
  // The character becomes a one-character string so that it can be joined into the box caption and
  // also handed to the log as a C string.
  std::string eor(1, ControllerDef.eor_char);
  if (!log) {
    std::string caption = AppState.english_ui
                              ? "Start Code(" + eor + ") is not Fonud !"
                              : "開始コード(" + eor + ")が見つかりません!";
    message_box(text ? text : "", caption, MB_OK | MB_TOPMOST);
    return;
  }
  // One prefix, then three writes that together form the message.
  write_log_prefix();
  write_log_text(AppState.english_ui ? "Start Code(" : "開始コード(");
  write_log_text(eor.c_str());
  write_log_text(AppState.english_ui ? ") is Not Found !" : ")が見つかりません!");
}

}  // namespace

// In the box the message goes into the caption argument and `text`, the NC path at a run's end,
// into the body. The log branch leaves `text` out; take_run_request has already written the path
// when it opened the log. A null text or message becomes an empty string.
void show_or_log_message(void* window, int log, const char* text, const char* english,
                         const char* japanese) {
  (void)window;
  const char* message = AppState.english_ui ? english : japanese;
  if (!message) message = "";
  if (!log) {
    message_box(text ? text : "", message, MB_OK | MB_TOPMOST);
    return;
  }
  write_log_prefix();
  write_log_text(message);
}

// Fixed messages are tried first, then those filled with values from the interpreter's state,
// which must therefore still be that of the ended run. A code known to neither switch, such as
// END_NORMAL, shows and logs nothing, so callers may pass a normal end.
void show_run_end_message(void* window, int log, const char* text, int code) {
  MessagePair pair = fixed_pair(code);
  if (pair.english) {
    show_or_log_message(window, log, text, pair.english, pair.japanese);
    return;
  }
  const bool en = AppState.english_ui != 0;
  // snprintf cuts a longer message at 255 characters; the sub-program path avoids this buffer for
  // that reason.
  char filled[256];
  switch (code) {
    case end_reason_of_alarm(kAlarmNoStartCode): show_start_code_missing(log, text); return;
    // The table's format must take the position first and the character second, in both languages.
    case end_reason_of_alarm(kAlarmBadCharacter):
      std::snprintf(filled, sizeof filled, format_of(code, en), NcStatus.bad_char_position,
                    NcStatus.bad_char);
      break;
    case end_reason_of_alarm(kAlarmDoubleDecimalPoint):
      std::snprintf(filled, sizeof filled, format_of(code, en), NcStatus.bad_char_position);
      break;
    case end_reason_of_alarm(kAlarmReverseArc):
      // The log prefix already carries the line number, so the logged wording leaves it out; the
      // box has no prefix and gets the line through the format.
      if (log)
        std::snprintf(filled, sizeof filled, "%s",
                      en ? "Over Offset - Reverse Arc!" : "過剰オフセット - 円弧が反転!");
      else
        std::snprintf(filled, sizeof filled, format_of(code, en), NcSourceState.file_line);
      break;
    case end_reason_of_alarm(kAlarmOverOffset):
      std::snprintf(filled, sizeof filled, format_of(code, en), NcSourceState.file_line);
      break;
    case end_reason_of_alarm(kAlarmSubprogramNotRegular): {
      // The path is whole however long it is.
      std::string message = format_of(code, en);
      // Both language texts must contain "%s", whose two characters are replaced by the path.
      // Without it find returns npos and replace throws std::out_of_range.
      message.replace(message.find("%s"), 2, SubprogramStack.path);
      show_or_log_message(window, log, text, message.c_str(), message.c_str());
      return;
    }
    default: return;
  }
  // The language was chosen when the text was filled, so the same buffer serves as both the
  // English and the Japanese argument.
  show_or_log_message(window, log, text, filled, filled);
}
