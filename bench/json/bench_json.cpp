// Strict parse throughput on a generated ~5 MB document (nested records, integers, floats,
// strings with escapes and non-ASCII text). Goal: within 1.5x of nlohmann::json::parse, the
// reference measured on the same bytes in the same run,
// the two taking turns; both DOMs are counted afterwards and must hold the same values.
#include <cstdint>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "engine/json/json.hpp"
#include "support/goal_line.hpp"
#include "support/medians.hpp"
#include "support/work_ledger.hpp"

namespace {

// A xorshift step, which makes the same sequence on every run from the same seed. The state must
// not be zero, since zero only ever gives zero again.
std::uint32_t next(std::uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// Despite the name the range is 0 to 99.999, in steps of 0.001: a draw of 123456789 leaves 56789
// and gives 56.789.
float unit(std::uint32_t& state) { return static_cast<float>(next(state) % 100000) / 1000.0f; }

// Appends one record without a separator; document() puts the commas between records. Each draw
// advances `seed`, so adding or removing one changes all the records after it.
void append_entry(std::string& out, int index, std::uint32_t& seed) {
    const std::string id = std::to_string(index);
    out += "  {\n    \"id\": " + id + ",\n";
    out += "    \"name\": \"bot \\\"" + id + "\\\"\\tstr\xC3\xA9ngth \\u00e9\\ud83d\\ude00 " + std::to_string(next(seed)) + "\",\n";
    out += "    \"plain\": \"a plain ascii label without escapes number " + id + "\",\n";
    // The third number is scaled down to at most 0.099999, so the floats differ in magnitude and
    // in sign.
    out += "    \"position\": [" + quill::json::format_number(unit(seed)) + ", " +
           quill::json::format_number(-unit(seed)) + ", " + quill::json::format_number(unit(seed) * 1e-3f) + "],\n";
    // Widening before the shift keeps the high bits. The largest "big" is 4294967295 << 30 =
    // 4611686017353646080, which fits a signed 64-bit integer but lies far beyond 2^53, where a
    // double stops holding every integer exactly.
    out += "    \"stats\": {\"health\": " + std::to_string(next(seed) % 1000) +
           ", \"speed\": " + quill::json::format_number(unit(seed)) + ", \"alive\": true, \"slot\": null, \"big\": " +
           std::to_string(static_cast<std::uint64_t>(next(seed)) << 30) + "},\n";
    out += "    \"tags\": [\"zombie\", \"arena\", \"wave" + std::to_string(index % 10) + "\"],\n";
    out += "    \"children\": [{\"kind\": 1, \"weights\": [0.25, 0.5, 0.125, 1e-5]}, {\"kind\": 2, \"weights\": []}]\n";
    out += "  }";
}

// Built on the first call and kept, so both parsers read the very same bytes.
const std::string& document() {
    static const std::string text = [] {
        std::string out = "[\n";
        std::uint32_t seed = 2463534242u;
        // The size is checked between records, so the text passes 5,000,000 bytes by no more than
        // about one record.
        for (int index = 0; out.size() < 5'000'000; ++index) {
            // The comma goes before every record but the first, because a trailing one would not
            // be valid JSON.
            if (index > 0) out += ",\n";
            append_entry(out, index, seed);
        }
        return out + "\n]";
    }();
    return text;
}

// What a parse produced, counted the same way for both DOMs.
struct Census {
    // A member is counted on top of the value it holds, so `members` is not a share of the value
    // counts.
    std::uint64_t nulls = 0, bools = 0, integers = 0, floats = 0, strings = 0, arrays = 0, objects = 0, members = 0;
    std::uint64_t string_bytes = 0, key_bytes = 0, integer_sum = 0;  // the sum wraps; both sides wrap alike

    // The ledger gets this text and nothing else of the census, so a new counter has to be added
    // here too before a difference in it can be seen.
    std::string text() const {
        return "values: " + std::to_string(nulls) + " null, " + std::to_string(bools) + " bool, " + std::to_string(integers) +
               " integer, " + std::to_string(floats) + " float, " + std::to_string(strings) + " string, " +
               std::to_string(arrays) + " array, " + std::to_string(objects) + " object\nmembers: " + std::to_string(members) +
               "\nstring bytes: " + std::to_string(string_bytes) + "\nkey bytes: " + std::to_string(key_bytes) +
               "\ninteger sum: " + std::to_string(integer_sum);
    }
};

// Walks the tree depth first, recursing once for each level of nesting.
void count(const quill::json::Value& value, Census& census) {
    using quill::json::Kind;
    switch (value.kind) {
        case Kind::Null: ++census.nulls; return;
        case Kind::Bool: ++census.bools; return;
        case Kind::Number:
            // Floats are counted but their values are not summed, so the census does not compare
            // how the two parsers round.
            if (!value.is_integer) {
                ++census.floats;
                return;
            }
            ++census.integers;
            // The sign is stored apart from the magnitude. Subtracting from zero wraps to the
            // two's complement, so -5 adds 2^64 - 5, the same as the cast from int64_t in the
            // other overload.
            census.integer_sum += value.negative ? 0 - value.magnitude : value.magnitude;
            return;
        case Kind::String:
            ++census.strings;
            census.string_bytes += value.text.size();
            return;
        case Kind::Array:
            ++census.arrays;
            for (const auto& item : value.items) count(item, census);
            return;
        case Kind::Object:
            ++census.objects;
            for (const auto& member : value.members) {
                ++census.members;
                census.key_bytes += member.key.size();
                count(member.value, census);
            }
            return;
    }
}

void count(const nlohmann::json& value, Census& census) {
    switch (value.type()) {
        case nlohmann::json::value_t::null: ++census.nulls; return;
        case nlohmann::json::value_t::boolean: ++census.bools; return;
        // nlohmann keeps non-negative integers as unsigned and negative ones as signed. Both go
        // into one counter, since the other DOM has a single integer kind.
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
            ++census.integers;
            census.integer_sum += value.is_number_unsigned() ? value.get<std::uint64_t>()
                                                             : static_cast<std::uint64_t>(value.get<std::int64_t>());
            return;
        case nlohmann::json::value_t::number_float: ++census.floats; return;
        case nlohmann::json::value_t::string:
            ++census.strings;
            // get_ref reads the stored string in place, without the copy that get would make.
            census.string_bytes += value.get_ref<const std::string&>().size();
            return;
        case nlohmann::json::value_t::array:
            ++census.arrays;
            for (const auto& item : value) count(item, census);
            return;
        case nlohmann::json::value_t::object:
            ++census.objects;
            // The order in which members are visited may differ from the other DOM's; every figure
            // is a count or a sum, so that changes nothing.
            for (const auto& [key, member] : value.items()) {
                ++census.members;
                census.key_bytes += key.size();
                count(member, census);
            }
            return;
        default: return;
    }
}

constexpr std::string_view goal_name = "strict parse of a 5 MB document";

// The type of `dom` picks the count overload. Both sides must pass through here under the one goal
// name for their censuses to be compared.
template <class Dom>
void record_work(std::string_view side, const Dom& dom) {
    Census census;
    count(dom, census);
    bench::work_ledger().record(goal_name, side, "input bytes: " + std::to_string(document().size()) + "\n" + census.text());
}

void quill_strict_parse(benchmark::State& state) {
    // Fetched before the loop, so generating the text is never timed.
    const std::string& text = document();
    // Lives outside the loop so that the last DOM can be counted afterwards. Each assignment also
    // destroys the DOM of the iteration before, so freeing is part of the time, here as in the
    // reference.
    quill::core::Result<quill::json::Value> dom = quill::json::Value{};
    for (auto _ : state) {
        dom = quill::json::parse(text);
        if (!dom) state.SkipWithError(dom.error().c_str());
        benchmark::DoNotOptimize(dom);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    // A failed parse has no DOM to count and leaves no record for this side.
    if (dom) record_work("ours", *dom);
}

void nlohmann_parse_reference(benchmark::State& state) {
    const std::string& text = document();
    nlohmann::json dom;
    for (auto _ : state) {
        // Needs no error branch: with its default arguments, this parse throws on malformed input.
        dom = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(dom);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    record_work("floor", dom);
}

}  // namespace

BENCHMARK(quill_strict_parse)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(nlohmann_parse_reference)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    bench::MedianReporter reporter;
    bench::run_interleaved(argc, argv, reporter);
    // The names given to reporter.time must match the registered functions. With a reference of 20
    // ms, the limit of 1.5 allows 30 ms.
    const bool figures = bench::print_goal_line({.name = std::string(goal_name),
                                                 .unit = "ms",
                                                 .ours = reporter.time("quill_strict_parse", benchmark::kMillisecond),
                                                 .floor_name = "nlohmann::json::parse",
                                                 .floor = reporter.time("nlohmann_parse_reference", benchmark::kMillisecond),
                                                 .target = bench::Target::RatioAtMost,
                                                 .limit = 1.5});
    return bench::finish(reporter, figures);
}
