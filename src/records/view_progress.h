// The progress display of long operations: a modeless dialog at the view's top left, or
// in batch mode the main window's title.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <string>

// Everything but the counter, which the grid-offset workers add to.
struct ProgressStateFields {
  void* window = nullptr;  // the dialog; in batch mode the window whose title shows it
  uint32_t total = 1;      // units for 100 %, at least 1
  double units_per_count = 1000.0;  // 1000 / total
  int position = 0;                 // 0 to 1000 (thousandths)
  int last_position = 0;            // the position of the previous update
  int zero_shown = 0;               // 1 once position 0 was displayed
  std::array<int, 2> dialog_pos{};  // desktop position of the dialog
  std::string title_base;  // batch mode: "PROGRESS NAME", else the operation's title
  std::string title_text;  // batch mode: the title last set
  int title_tick = 0;      // batch mode: position changes since the last title change
  int title_period = 1;    // batch mode: position changes between title changes, 1 to 1000
  int64_t title_clock = 0; // batch mode: clock_ms at the last title change
};

// The counter takes relaxed atomic adds from any thread; the rest belongs to the GUI
// thread. Copied only while nobody adds (the reset).
struct ProgressStateRecord : ProgressStateFields {
  std::atomic<uint32_t> counter{0};  // progress so far, in the operation's units

  ProgressStateRecord() = default;
  ProgressStateRecord(const ProgressStateRecord& o)
      : ProgressStateFields(o), counter(o.counter.load(std::memory_order_relaxed)) {}
  ProgressStateRecord& operator=(const ProgressStateRecord& o) {
    ProgressStateFields::operator=(o);
    counter.store(o.counter.load(std::memory_order_relaxed), std::memory_order_relaxed);
    return *this;
  }
};
extern ProgressStateRecord ProgressState;
