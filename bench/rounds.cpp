// SPDX-License-Identifier: Apache-2.0
#include "rounds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace bench {
namespace {

RoundOptions options;
double ticks_per_ns = 1;

// Time-stamp counter ticks per nanosecond, measured once.
double measure_ticks_per_ns() {
    const auto t0 = std::chrono::steady_clock::now();
    const std::uint64_t c0 = ticks();
    for (;;) {
        const auto t1 = std::chrono::steady_clock::now();
        if (t1 - t0 >= std::chrono::milliseconds(100)) {
            const double ns = std::chrono::duration<double, std::nano>(t1 - t0).count();
            return static_cast<double>(ticks() - c0) / ns;
        }
    }
}

// Short calls: the input at 16 offsets, one copy a page (offsets 0, 5, ...,
// 75: every alignment modulo 8, within a cache line or across one), times
// the output at 16 offsets spread over a page (0, 261, ..., 3915: every
// distance from the input modulo 4 KB, so that a store to the output that
// aliases the next call's input by its address modulo 4 KB is among them).
constexpr int kOffsets = 16;
constexpr int kPlacements = kOffsets * kOffsets;
constexpr size_t kPage = 4096;
constexpr size_t kSlack = 64;  // zero bytes after each input (terminator, over-reads)

// A text's input starts a page; its output starts half a page further.
constexpr size_t kTextOutputOffset = kPage / 2;

size_t input_offset(int i) { return 5 * static_cast<size_t>(i); }
size_t output_offset(int j) { return 261 * static_cast<size_t>(j); }

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<char, FreeDeleter>;

// `size` zero bytes aligned to a page.
Buffer zeroed(size_t size) {
    size = (size + kPage - 1) / kPage * kPage;
    void* p = std::aligned_alloc(kPage, size);
    if (!p) throw std::bad_alloc();
    std::memset(p, 0, size);
    return Buffer(static_cast<char*>(p));
}

double quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    const double at = q * static_cast<double>(v.size() - 1);
    const size_t below = static_cast<size_t>(at);
    if (below + 1 >= v.size()) return v.back();
    return v[below] + (at - static_cast<double>(below)) * (v[below + 1] - v[below]);
}

// Interquartile range over the median (a share; Google Benchmark prints it
// as a percentage).
double spread(const std::vector<double>& v) {
    if (v.size() < 2) return 0;
    const double median = quantile(v, 0.5);
    return median == 0 ? 0 : (quantile(v, 0.75) - quantile(v, 0.25)) / median;
}

double median(std::vector<double> v) { return quantile(std::move(v), 0.5); }

struct CaseRun {
    std::string name;
    std::vector<Contender> contenders;
    bool placements = false;
    std::vector<std::pair<std::string, double>> constants;
    int rounds = 1;

    // Made before the first round, released after the last.
    bool ready = false;
    int round = 0;
    std::string errors;
    std::vector<size_t> live;      // the contenders that passed their check
    std::vector<long> calls;       // per contender: calls per batch
    std::vector<double> agreement;
    std::vector<double> first_ns;  // per contender: its first call, cold
    std::vector<Buffer> inputs;    // per contender
    Buffer output;
    std::vector<std::vector<double>> at_placement;  // per live contender: ns per call
    // Short calls, per live contender and placement: ns per call in each round.
    std::vector<std::vector<std::vector<double>>> history;

    char* input_at(size_t c, int i) {
        return inputs[c].get() +
               (placements ? static_cast<size_t>(i) * kPage + input_offset(i) : 0);
    }
    char* output_at(int j) {
        return output.get() + (placements ? output_offset(j) : kTextOutputOffset);
    }

    void prepare();
    void check(size_t c);
    void calibrate(size_t c);
    void time_round(benchmark::State& state);
    void release();

    Clock clock() const { return placements ? Clock::ticks : Clock::thread_cpu; }
    // Nanoseconds from a difference of clock().
    double ns(std::uint64_t t) const {
        return placements ? static_cast<double>(t) / ticks_per_ns : static_cast<double>(t);
    }
};

void CaseRun::prepare() {
    size_t room = 0;
    for (const Contender& c : contenders) {
        const size_t n = c.input->size();
        Buffer in = zeroed(placements ? kOffsets * kPage + n + kSlack : n + kSlack);
        if (placements) {
            if (input_offset(kOffsets - 1) + n + kSlack > kPage)
                throw std::runtime_error(name + ": a short call's text must fit a page");
            for (int i = 0; i < kOffsets; ++i)
                std::memcpy(in.get() + static_cast<size_t>(i) * kPage + input_offset(i),
                            c.input->data(), n);
        } else {
            std::memcpy(in.get(), c.input->data(), n);
        }
        inputs.push_back(std::move(in));
        room = std::max(room, c.room);
    }
    output = zeroed((placements ? output_offset(kOffsets - 1) : kTextOutputOffset) + room + kSlack);
    calls.assign(contenders.size(), 1);
    agreement.assign(contenders.size(), -1);
    first_ns.assign(contenders.size(), 0);
    for (size_t c = 0; c < contenders.size(); ++c) check(c);
    for (size_t c : live) calibrate(c);
    at_placement.assign(live.size(), std::vector<double>(kPlacements));
    if (placements)
        history.assign(live.size(), std::vector<std::vector<double>>(kPlacements));
    ready = true;
}

// One call at each placement (or the one), each output checked.
void CaseRun::check(size_t c) {
    const Contender& k = contenders[c];
    const int places = placements ? kPlacements : 1;
    for (int p = 0; p < places; ++p) {
        char* out = output_at(p % kOffsets);
        std::memset(out, 0x55, k.room);
        const std::uint64_t start = read_clock(clock());
        size_t n = k.once(out, k.room, input_at(c, p / kOffsets), k.input->size());
        if (p == 0) first_ns[c] = ns(read_clock(clock()) - start);
        if (n != kFailed && k.terminated) n = strnlen(out, k.room);
        const Verdict v = k.check(n == kFailed ? std::string_view() : std::string_view(out, n));
        agreement[c] = v.agreement;
        if (!v.error.empty()) {
            char where[64] = "";
            if (placements)
                std::snprintf(where, sizeof where, " (input at +%zu, output at +%zu)",
                              input_offset(p / kOffsets), output_offset(p % kOffsets));
            errors += (errors.empty() ? "" : "; ") + k.name + ": " +
                      (n == kFailed ? std::string("failed") : v.error) + where;
            return;
        }
    }
    live.push_back(c);
}

// The number of calls in a batch of at least the batch time (one call for a
// text that takes longer, such as OpenCC's on the whole text: its check was
// call enough); the calls also warm the caches and predictors. Each step
// keeps the fastest of three batches, so that an interrupt does not leave a
// short call with batches of one call.
void CaseRun::calibrate(size_t c) {
    const Contender& k = contenders[c];
    const double target_ns = 1000 * (placements ? options.short_batch_us : options.batch_us);
    long n = 1;
    if (!placements && first_ns[c] >= 10 * target_ns) return;
    for (;;) {
        double fastest = 0;
        for (int i = 0; i < 3; ++i) {
            const double t =
                ns(k.batch(output_at(0), k.room, input_at(c, 0), k.input->size(), n, clock()));
            fastest = i == 0 ? t : std::min(fastest, t);
            if (fastest >= 10 * target_ns) break;  // a long text: once is enough
        }
        if (fastest >= target_ns || n >= (1L << 30)) break;
        const double factor = fastest > 0 ? std::min(10.0, 1.2 * target_ns / fastest) : 10.0;
        n = std::max(n + 1, static_cast<long>(std::ceil(static_cast<double>(n) * factor)));
    }
    calls[c] = n;
}

void CaseRun::time_round(benchmark::State& state) {
    const size_t count = live.size();
    const int places = placements ? kPlacements : 1;
    // The contender that goes first moves on by one each round (and, for
    // short calls, each placement), so that none gains from its place.
    for (int p = 0; p < places; ++p) {
        const int place = placements ? (p + 17 * round) % kPlacements : 0;
        char* out = output_at(place % kOffsets);
        for (size_t k = 0; k < count; ++k) {
            const size_t idx =
                (k + static_cast<size_t>(round) + static_cast<size_t>(place)) % count;
            const size_t c = live[idx];
            const Contender& x = contenders[c];
            const std::uint64_t t = x.batch(out, x.room, input_at(c, place / kOffsets),
                                            x.input->size(), calls[c], clock());
            at_placement[idx][static_cast<size_t>(place)] =
                ns(t) / static_cast<double>(calls[c]);
        }
    }
    std::vector<double> mbps(count);
    for (size_t idx = 0; idx < count; ++idx) {
        const Contender& x = contenders[live[idx]];
        std::vector<double>& ns = at_placement[idx];
        const double per_call = placements ? median(ns) : ns[0];
        mbps[idx] = static_cast<double>(x.bytes) / per_call * 1000;
        state.counters[x.name + "_ns"] = per_call;
        state.counters[x.name + "_MB/s"] = mbps[idx];
        if (placements) {
            for (size_t place = 0; place < ns.size(); ++place)
                history[idx][place].push_back(ns[place]);
            // After the last round: each placement's median over the rounds
            // (a batch that another process interrupted does not count), the
            // fastest and the slowest of them.
            if (round + 1 == rounds) {
                std::vector<double> medians;
                for (const std::vector<double>& h : history[idx]) medians.push_back(median(h));
                state.counters[x.name + "_fastest_ns"] =
                    *std::min_element(medians.begin(), medians.end());
                state.counters[x.name + "_slowest_ns"] =
                    *std::max_element(medians.begin(), medians.end());
            }
        }
        if (agreement[live[idx]] >= 0)
            state.counters[x.name + "_agree_%"] = 100 * agreement[live[idx]];
    }
    for (size_t a = 0; a < count; ++a) {
        if (contenders[live[a]].role != Role::ours) continue;
        for (size_t b = 0; b < count; ++b) {
            if (b == a || contenders[live[b]].role == Role::yardstick) continue;
            state.counters[contenders[live[a]].name + "/" + contenders[live[b]].name] =
                mbps[a] / mbps[b];
        }
    }
    for (const auto& [key, value] : constants) state.counters[key] = value;
}

void CaseRun::release() {
    inputs.clear();
    output.reset();
    at_placement.clear();
    history.clear();
}

void run_round(CaseRun& run, benchmark::State& state) {
    if (!run.ready) {
        try {
            run.prepare();
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
    }
    if (!run.errors.empty()) state.SetLabel("wrong output: " + run.errors);
    if (run.live.empty()) {
        state.SkipWithError(("wrong output: " + run.errors).c_str());
        return;
    }
    for (auto _ : state) run.time_round(state);
    if (++run.round == run.rounds) run.release();
}

}  // namespace

std::string first_difference(std::string_view got, std::string_view want) {
    size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%zu bytes, want %zu, first difference at %zu",
                  got.size(), want.size(), i);
    return buf;
}

Check equals(const std::string& expected) {
    return [&expected](std::string_view got) {
        Verdict v;
        if (got != expected) v.error = first_difference(got, expected);
        return v;
    };
}

void set_round_options(const RoundOptions& o) {
    options = o;
    ticks_per_ns = measure_ticks_per_ns();
}

void add_case(const std::string& name, std::vector<Contender> contenders, bool placements,
              std::vector<std::pair<std::string, double>> constants) {
    auto run = std::make_shared<CaseRun>();
    run->name = name;
    run->placements = placements;
    run->constants = std::move(constants);
    size_t largest = 0;
    for (const Contender& c : contenders) largest = std::max(largest, c.input->size());
    run->rounds = largest > 1000000 ? options.large_rounds : options.rounds;
    run->contenders = std::move(contenders);
    benchmark::RegisterBenchmark(name.c_str(),
                                 [run](benchmark::State& state) { run_round(*run, state); })
        ->Iterations(1)
        ->Repetitions(run->rounds)
        ->DisplayAggregatesOnly(true)
        ->ComputeStatistics("spread", spread, benchmark::kPercentage);
}

}  // namespace bench
