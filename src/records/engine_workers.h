// What the cutting workers keep per row band: the slot state word, the band's partial results
// and its deferred neighbour marks (engine/cut_workers.h describes the protocol).
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "records/engine_cut.h"

// The nearest and farthest interfering distance from the tool axis met by a slice, each
// with its height difference (interfering surface minus tip).
struct InterferenceExtremes {
  int recorded = 0;
  double nearest_distance = 1.0e5, nearest_depth = 0.0;
  double farthest_distance = 0.0, farthest_depth = 0.0;
};

// What one band of a cut produced (the CutStepResult fields, the interference extremes,
// the dirty rectangle, the watch hit, the paint state and the required lengths).
struct SliceResults {
  double removed_volume = 0.0, volume_moment = 0.0;
  int arbor_hit = 0, side_hit = 0, edge_hit = 0, chip_hit = 0, attachment_hit = 0;
  int touched = 0;
  int contact = 0;         // the last contact value a node of the band set (0 none)
  int cut_direction = -1;  // the band's own direction class
  int64_t lowered_nodes = 0;
  // Distances as a single pass records them: `own` with the band's own contact state,
  // `after_contact` as if an earlier band had already set the contact.
  InterferenceExtremes own, after_contact;
  CutScreenBox dirty;
  int watch_hit = 0;
  int painted = 0;                   // some node was marked as interfering
  std::array<double, 7> required{};  // RequiredLengthFile.values, from the cut's start
};

// Neighbour marks that fall on the rows just outside a band (another band's rows): one flag
// per column for the row before the band and the row after it, applied after the join.
// A band that follows another keeps its first row's heights over the cut's columns as they
// were before the cut: a node lower after the cut was rewritten, and the earlier band's mark
// on it is dropped, as a single pass over the rows drops it.
struct DeferredMarks {
  std::vector<uint8_t> before, after;
  int before_lo = 0, before_hi = -1;  // flagged column range of `before`
  int after_lo = 0, after_hi = -1;
  int keep_first_row = 0;  // set by the caller for the cut at hand
  std::vector<float> first_row;
  int first_row_col0 = 0, first_row_col1 = -1;
};

// One row band of a cut. A cache line of its own: the slots and chunks of a split sit side
// by side, each written by its own thread at every cut.
struct alignas(64) WorkerSlot {
  int first_row = 0, last_row = -1;  // inclusive; first > last: an empty band
  std::atomic<int> state{0};
  int threaded = 0;  // 1: a worker thread cuts this band
  // A stretch's band: the kernel keeps its set-up of the tool from the band's previous cut
  // on the same thread (reuse_tool 1), and the rows' walks are not kept for the layout.
  int reuse_tool = 0, keep_row_work = 1;
  SliceResults results;
  DeferredMarks marks;
  std::atomic<int> blocked{0};  // 1 while its worker blocks on `state`

  WorkerSlot() = default;
  // Slots are copied only while no worker runs (the arrays are sized between runs).
  WorkerSlot(const WorkerSlot& o)
      : first_row(o.first_row), last_row(o.last_row), state(o.state.load()),
        threaded(o.threaded), reuse_tool(o.reuse_tool), keep_row_work(o.keep_row_work),
        results(o.results), marks(o.marks) {}
  WorkerSlot& operator=(const WorkerSlot& o) {
    first_row = o.first_row;
    last_row = o.last_row;
    state.store(o.state.load());
    threaded = o.threaded;
    reuse_tool = o.reuse_tool;
    keep_row_work = o.keep_row_work;
    results = o.results;
    marks = o.marks;
    return *this;
  }
};

// The chunk hand-out of one slice of a split cut: (end chunk << 32) | next chunk, taken by
// fetch_add, so that a late taker's index is checked against its own cut's end. One cache
// line each. Copies start empty (the record is copied only while no worker runs).
struct alignas(64) SliceTicket {
  std::atomic<int64_t> word{0};
  SliceTicket() = default;
  SliceTicket(const SliceTicket&) {}
  SliceTicket& operator=(const SliceTicket&) {
    word.store(0);
    return *this;
  }
};

// `done` counts the chunks of the current split cut cut so far.
// `count`: the chunks of that cut, written before its tickets.
// `caller_blocked`: 1 while the caller blocks on `done`.
// `function`: for a split other than a cut's bands (run_on_cut_workers), what every thread
// calls with the index of each chunk it takes; null for a cut's bands. Written before the
// tickets, read once a ticket is taken.
struct ChunkTicket {
  std::atomic<int> done{0};
  std::atomic<int> count{0};
  std::atomic<int> caller_blocked{0};
  std::atomic<void (*)(int)> function{nullptr};
  ChunkTicket() = default;
  ChunkTicket(const ChunkTicket&) {}
  ChunkTicket& operator=(const ChunkTicket&) {
    done.store(0);
    count.store(0);
    caller_blocked.store(0);
    function.store(nullptr);
    return *this;
  }
};
