// SPDX-License-Identifier: Apache-2.0
// The benchmark's timing: every contender of one case and text in the same
// rounds, so that whatever the machine does meanwhile (another build on the
// second core, a slower moment of a shared vCPU) falls on all of them alike.
//
// A case and text (say gbk_to_utf8/han) is one Google Benchmark benchmark,
// and each of its repetitions is one round: a batch of calls of every
// contender in turn, the contender that goes first moving on by one each
// round. Per round each contender gets its time per call, and each of the
// library's contenders its speed against every other contender in that
// round (a paired ratio). Google Benchmark's statistics over the rounds
// then give the median of each and its spread (the interquartile range over
// the median, "spread" aggregate).
//
// Batches on a text are timed in the thread's CPU time, so that a time slice
// of another process on the same CPU does not count; the short calls'
// batches of a few microseconds, which a time slice seldom meets, with the
// time-stamp counter.
//
// A short call (the 24-byte texts) is timed over 256 buffer placements (16
// input offsets times 16 output offsets, see rounds.cpp): in a round every
// contender runs a batch at each placement, placement by placement, and its
// figure for the round is the median over the placements, so that it is the
// code's and not one placement's.
//
// Before the first round every contender's output is checked (at every
// placement of a short call); a contender with a wrong answer is not timed,
// and the benchmark's label names it ("wrong output: ...").
//
// Counters of each round (bench/ratios.py reads them from the JSON output):
//   <c>_ns         nanoseconds per call
//   <c>_MB/s       input bytes per microsecond (10^6 bytes per second)
//   <X>/<Y>        for each of the library's contenders X: its speed over
//                  Y's in this round, for every Y but the yardsticks
//   <c>_fastest_ns, <c>_slowest_ns   short calls, last round only: the
//                  fastest and the slowest placement, each placement's
//                  figure its median over all rounds
//   <c>_agree_%    mappings: agreement with OpenCC (see vantrel_bench.cpp)
// and the case's constants (add_case).
#ifndef VANTREL_BENCH_ROUNDS_H
#define VANTREL_BENCH_ROUNDS_H

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace bench {

constexpr size_t kFailed = static_cast<size_t>(-1);

// The time-stamp counter where there is one (constant rate on the machines
// this runs on), else the steady clock in nanoseconds.
inline std::uint64_t ticks() {
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
#endif
}

// The clock of a batch: the time-stamp counter for the short calls' batches
// of a few microseconds, the thread's CPU time (nanoseconds) for the texts'
// longer ones, so that a time slice of another process on the same CPU does
// not count.
enum class Clock { ticks, thread_cpu };

inline std::uint64_t read_clock(Clock clock) {
    if (clock == Clock::ticks) return ticks();
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1000000000u +
           static_cast<std::uint64_t>(t.tv_nsec);
}

// What a contender is in the table: the library, a peer (the ratio is taken
// against the fastest peer), or a yardstick shown for scale only.
enum class Role { ours, peer, yardstick };

// What a check of one output finds: an empty error when it is right, and
// the agreement with OpenCC where a mapping measured it. The benchmark's
// label shows the error after "wrong output: <contender>: ".
struct Verdict {
    std::string error;
    double agreement = -1;
};

using Check = std::function<Verdict(std::string_view output)>;

// A check that wants exactly `expected` (which must outlive the run).
Check equals(const std::string& expected);

// The text of a mismatch: lengths and the first differing byte.
std::string first_difference(std::string_view got, std::string_view want);

struct Contender {
    std::string name;
    Role role = Role::peer;
    const std::string* input = nullptr;  // the text it converts (outlives the run)
    size_t bytes = 0;                    // input bytes its MB/s count
    size_t room = 0;                     // output buffer bytes
    bool terminated = false;             // its output's length is found by its terminator
    Check check;
    // One call: the output length in bytes, or kFailed.
    std::function<size_t(char* out, size_t room, char* in, size_t n)> once;
    // `calls` calls on the same buffers; returns the time they took on `clock`.
    std::function<std::uint64_t(char* out, size_t room, char* in, size_t n, long calls,
                                Clock clock)>
        batch;
};

// A contender from convert(out, room, in, n) -> output bytes or kFailed.
// The input buffer is writable (the exports take char*), holds the text at
// `in`, and is followed by at least 64 zero bytes (a terminator for the
// terminated exports). The calls of a batch are inlined into its loop.
template <class Convert>
Contender contender(std::string name, Role role, const std::string& input, size_t room,
                    Check check, Convert convert) {
    Contender c;
    c.name = std::move(name);
    c.role = role;
    c.input = &input;
    c.bytes = input.size();
    c.room = room;
    c.check = std::move(check);
    c.once = [convert](char* out, size_t room_, char* in, size_t n) mutable {
        return static_cast<size_t>(convert(out, room_, in, n));
    };
    c.batch = [convert](char* out, size_t room_, char* in, size_t n, long calls,
                        Clock clock) mutable -> std::uint64_t {
        const std::uint64_t start = read_clock(clock);
        for (long i = 0; i < calls; ++i) {
            benchmark::DoNotOptimize(convert(out, room_, in, n));
            benchmark::ClobberMemory();
        }
        return read_clock(clock) - start;
    };
    return c;
}

struct RoundOptions {
    int rounds = 61;             // rounds of a case
    int large_rounds = 15;       // rounds of a case whose input exceeds 1 MB
    double batch_us = 500;       // the least time of a batch on a text
    double short_batch_us = 8;   // the same at one placement of a short call
};

// Set once before the cases are added.
void set_round_options(const RoundOptions& options);

// Registers the benchmark `name` (case/text) that times the contenders in
// rounds; with `placements`, each round times every placement (short calls).
// `constants` are counters of the text that every round reports as they are.
void add_case(const std::string& name, std::vector<Contender> contenders, bool placements,
              std::vector<std::pair<std::string, double>> constants = {});

}  // namespace bench

#endif  // VANTREL_BENCH_ROUNDS_H
